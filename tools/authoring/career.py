"""The career's fifteen levels across the two career scenes: which scene plays each,
and the `Levels` table (indexed by the level number itself) that both scenes' managers
carry, so "Next" follows the career order from either scene."""

PASSENGER_LEVELS = (1, 2, 4, 7, 9, 11, 13)
CAREER = 15


def scene_of(level):
    """The scene that plays career level `level`."""
    return "SampleScene" if level in PASSENGER_LEVELS else "Secondscene"


def levels_table():
    """Element 0 is never read; element n leads to level n + 1 (the last to itself)."""
    table = [{"Scenename": "", "levelno": 0, "nextLevelUnlock": 0}]
    for n in range(1, CAREER + 1):
        nxt = min(n + 1, CAREER)
        table.append({"Scenename": scene_of(nxt), "levelno": nxt, "nextLevelUnlock": n})
    return table

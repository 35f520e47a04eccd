"""The main menu (scenes/MainMenu.json) and the garage train prefab (prefabs/GarageTrain.json).
build.py runs this."""
from kit import bind, fill, keys, node, rect
from world import menu_camera_animator
from driven_train import STYLES

M = "/Menu"
def call(method, kind="none", value=None, target=M, comp="Menu"):
    key = {"int": "intValue", "string": "stringValue", "bool": "boolValue"}.get(kind)
    return bind(target, comp, method, kind, **({key: value} if key else {}))
def cmd(c): return call("Mainmenubtn", "string", c)
def image(color=(1, 1, 1, 1), sprite=None, ray=True):
    f = {"color": list(color), "raycastTarget": ray}
    if sprite: f["sprite"] = sprite
    return {"type": "Image", "fields": f}
def menu_label(text, size=36, color=(1, 1, 1, 1), align=1):
    return {"type": "Label", "fields": {"text": text, "fontSize": size, "color": list(color), "alignment": align}}
def menu_button(name, text, x, y, w=360, h=100, clicks=(), interactable=True, color=(0.18, 0.42, 0.75, 1),
           active=True, children=(), size=40):
    return node(name, [rect((x, y), (w, h)), image(color, "button"),
                       {"type": "Button", "fields": {"interactable": interactable, "onClick": list(clicks)}}],
                [node("Text", [fill(), menu_label(text, size)])] + list(children), active)
def with_keys(button, action):
    button["components"].append(keys(action))
    return button
def coins(name, x=780, y=470):
    return node(name, [rect((x, y), (300, 80)), image((0, 0, 0, 0.45), "panel", False)],
                [node("Icon", [rect((-110, 0), (56, 56)), image((1, 1, 1, 1), "coin", False)]),
                 node("Amount", [rect((30, 0), (200, 70)), menu_label("0", 44, (1, 0.84, 0.2, 1), 0)])])
def panel(name, children, bg=(0.05, 0.08, 0.14, 0.0), active=False):
    comps = [fill()]
    if bg[3] > 0: comps.append(image(bg, "panel"))
    return node(name, comps, children, active)
def title(text, y=440): return node("Title", [rect((0, y), (1200, 110)), menu_label(text, 72)])

# Career order across the two scenes (shown number = level number in its scene).
PASSENGER = {1, 2, 4, 7, 9, 11, 13}
def grid(prefix, n, clicks_for, first_open, cols=5):
    kids = []
    for i in range(n):
        col, row = i % cols, i // cols
        x, y = -520 + col * 260, 220 - row * 190
        opened = first_open and i == 0
        kids.append(menu_button(f"{prefix}{i + 1}", str(i + 1), x, y, 200, 150, clicks_for(i), opened,
                                children=[node("Lock", [rect((60, 45), (60, 60)), image((1, 1, 1, 1), "lock", False)],
                                               active=not opened),
                                          # Completed: the menu shows it from the level's "Tick" key.
                                          node("Tick", [rect((-60, 45), (60, 60)),
                                                        image((1, 1, 1, 1), "star", False)],
                                               active=False)], size=56))
    return kids

def career_click(i):
    L = i + 1
    sel = "levelselecpassanger" if L in PASSENGER else "levelseleccargo"
    return [call("levelunlock", "int", L), call(sel, "int", L)]
def traffic_click(i): return [call("levelunlockTraffic", "int", i), call("levelselectraffic", "int", i)]
def race_click(i): return [call("levelunlockRace", "int", i), call("levelselectRace", "int", i)]

TRAINS = [("Shunter", "90 km/h", "800 kW", 0), ("Express", "160 km/h", "2200 kW", 1500),
          ("Freight Hauler", "120 km/h", "3600 kW", 4000), ("Bullet", "300 km/h", "8800 kW", 8000)]
LIVERIES = ["Livery0", "Livery1", "Livery2", "Livery3"]

panels = {}
panels[0] = panel("Title", [
    node("Backdrop", [fill(), image((0.05, 0.1, 0.2, 0.35), "panel", False)]),
    title("IRONHORSE", 330),
    node("Subtitle", [rect((0, 240), (1200, 60)), menu_label("Drive. Deliver. Race.", 40, (0.9, 0.9, 0.9, 1))]),
    menu_button("Play", "PLAY", 0, 40, 420, 130, [cmd("ModeSeletion")], color=(0.2, 0.62, 0.3, 1), size=56),
    menu_button("Settings", "SETTINGS", -260, -150, 380, 100, [cmd("GotoSettings")]),
    menu_button("Quit", "QUIT", 260, -150, 380, 100, [cmd("Quit")], color=(0.7, 0.2, 0.2, 1)),
    coins("Coins")])  # shown by the menu at start unless "IsNext" opens the career list
panels[1] = panel("CareerLevels", [
    title("CAREER"),
    node("LevelArt", [rect((0, -440), (1400, 40)), menu_label("Passenger and cargo runs", 30, (0.8, 0.8, 0.8, 1))]),
    node("Grid", [fill()], grid("Level", 15, career_click, True)),
    menu_button("Back", "BACK", -780, 470, 260, 90, [cmd("Backgaragetolevel")]),
    coins("Coins")], bg=(0.05, 0.08, 0.14, 0.96))
spec_nodes = []
for i, (nm, speed, power, price) in enumerate(TRAINS):
    spec_nodes.append(node(f"Sheet{i}", [rect((-620, 0), (520, 420)), image((0, 0, 0, 0.55), "panel", False)], [
        node("Name", [rect((0, 150), (480, 70)), menu_label(nm, 48)]),
        node("Speed", [rect((0, 50), (480, 60)), menu_label("Top speed " + speed, 34)]),
        node("Power", [rect((0, -30), (480, 60)), menu_label("Power " + power, 34)]),
        node("Cars", [rect((0, -110), (480, 60)), menu_label("Engine and coaches", 30, (0.8, 0.8, 0.8, 1))])],
        active=(i == 0)))
panels[2] = panel("Garage", [
    title("GARAGE"),
    node("GarageArt", [rect((0, -470), (900, 50)), menu_label("Choose your train", 30, (0.85, 0.85, 0.85, 1))]),
    *spec_nodes,
    menu_button("Prev", "<", -200, -300, 140, 140, [call("prevcar")], size=72),
    menu_button("Next", ">", 200, -300, 140, 140, [call("nextcar")], size=72),
    node("PriceTag", [rect((620, 60), (360, 100)), image((0, 0, 0, 0.55), "panel", False)], [
        node("Icon", [rect((-120, 0), (64, 64)), image((1, 1, 1, 1), "coin", False)]),
        node("Price", [rect((40, 0), (240, 80)), menu_label("0", 52, (1, 0.84, 0.2, 1), 0)])], active=False),
    menu_button("Buy", "BUY", 620, -80, 360, 110, [call("buycarbtn")], color=(0.2, 0.62, 0.3, 1), active=False),
    # Only an owned train shows its badge, and the use button goes with it.
    node("Owned", [rect((620, -10), (360, 260))], [
        node("Badge", [rect((0, 70), (360, 90)), image((0.1, 0.45, 0.2, 0.9), "panel", False)],
             [node("Text", [fill(), menu_label("OWNED", 44)])]),
        menu_button("Use", "DRIVE", 0, -70, 360, 110, [call("Usebtn")], color=(0.2, 0.62, 0.3, 1))]),
    menu_button("Livery", "PAINT", 620, -260, 360, 100, [cmd("TrainModify")], color=(0.6, 0.35, 0.7, 1)),
    menu_button("BackToModes", "BACK", -780, 470, 260, 90, [cmd("Gargetomode")], active=False),
    node("RaceFlowBadge", [rect((0, 360), (600, 60)), menu_label("Pick a train to race", 36, (1, 0.6, 0.2, 1))]),
    menu_button("Home", "HOME", -780, 360, 260, 90, [cmd("Gotomenu")]),
    coins("Coins"),
    node("NotEnoughCoins", [rect((0, 0), (900, 400)), image((0.35, 0.05, 0.05, 0.95), "panel")], [
        node("Text", [rect((0, 40), (840, 120)), menu_label("Not enough coins", 60)]),
        node("Hint", [rect((0, -80), (840, 80)), menu_label("Complete levels to earn more.", 36)])], active=False)],
    bg=(0, 0, 0, 0))
panels[3] = panel("QuitConfirm", [
    node("Box", [rect((0, 0), (900, 500)), image((0.1, 0.12, 0.2, 0.97), "panel")], [
        node("Question", [rect((0, 120), (800, 100)), menu_label("Leave the game?", 56)]),
        menu_button("Yes", "YES", -200, -100, 300, 110, [cmd("YesQuit")], color=(0.7, 0.2, 0.2, 1)),
        menu_button("No", "NO", 200, -100, 300, 110, [cmd("Gotomenufromsettings")])])])
quality_marks = []
qpos = {1: -380, 3: 0, 5: 380}
for q in range(6):
    if q in qpos:
        quality_marks.append(node(f"Mark{q}", [rect((qpos[q], -230), (300, 14)), image((1, 0.84, 0.2, 1), "white", False)],
                                  active=False))
    else:
        quality_marks.append(node(f"Mark{q}", [rect((0, -230), (1, 1))], active=False))
panels[5] = panel("Settings", [
    title("SETTINGS"),
    node("SoundLabel", [rect((-300, 220), (400, 80)), menu_label("Sound", 44, align=0)]),
    menu_button("SoundOn", "ON", 200, 220, 260, 100, [call("Soundoff")], children=[
        node("Icon", [rect((-90, 0), (60, 60)), image((1, 1, 1, 1), "sound_on", False)])]),
    menu_button("SoundOff", "OFF", 200, 220, 260, 100, [call("Soundon")], color=(0.4, 0.4, 0.4, 1), active=False,
                children=[node("Icon", [rect((-90, 0), (60, 60)), image((1, 1, 1, 1), "sound_off", False)])]),
    node("MusicLabel", [rect((-300, 90), (400, 80)), menu_label("Music", 44, align=0)]),
    menu_button("MusicOn", "ON", 200, 90, 260, 100, [call("Musicoff")]),
    menu_button("MusicOff", "OFF", 200, 90, 260, 100, [call("Musicon")], color=(0.4, 0.4, 0.4, 1), active=False),
    node("QualityLabel", [rect((0, -40), (600, 70)), menu_label("Graphics", 44)]),
    menu_button("Low", "LOW", -380, -150, 300, 100, [call("Quailitylow", "int", 1)]),
    menu_button("High", "HIGH", 0, -150, 300, 100, [call("QuailityHigh", "int", 3)]),
    menu_button("Ultra", "ULTRA", 380, -150, 300, 100, [call("QuailityUltra", "int", 5)]),
    node("QualityMarks", [fill()], quality_marks),
    menu_button("Rate", "RATE US", -260, -360, 380, 100, [cmd("Rateus")], color=(0.85, 0.6, 0.1, 1)),
    menu_button("More", "MORE GAMES", 260, -360, 380, 100, [cmd("More")]),
    menu_button("Privacy", "PRIVACY", 0, -470, 380, 90,
                [call("ResetConsentCaller", target="/Privacy", comp="ConsentFormManager"),
                 call("ConsentCall", target="/Privacy", comp="ConsentFormManager")],
                color=(0.3, 0.3, 0.4, 1)),
    with_keys(menu_button("Back", "BACK", -780, 470, 260, 90, [cmd("Gotomenu")]), "back"),
    coins("Coins")], bg=(0.05, 0.08, 0.14, 0.96))
panels[6] = panel("Unused", [])
panels[7] = panel("TrafficLevels", [
    title("TRAFFIC MANAGER"),
    node("Grid", [fill()], grid("Level", 14, traffic_click, False)),
    menu_button("Back", "BACK", -780, 470, 260, 90, [cmd("TrafficManagertoModeselection")]),
    coins("Coins")], bg=(0.05, 0.08, 0.14, 0.96))
panels[8] = panel("ModeSelection", [
    title("CHOOSE A MODE"),
    node("ModeArt", [rect((0, -470), (900, 50)), menu_label("Careers open the other modes", 30, (0.85, 0.85, 0.85, 1))]),
    menu_button("Career", "CAREER", -560, 0, 460, 360, [cmd("Gotolevels")], color=(0.2, 0.5, 0.8, 1), size=52),
    menu_button("TrafficManager", "TRAFFIC MANAGER", 0, 0, 460, 360, [cmd("TrafficManager")],
                color=(0.85, 0.55, 0.1, 1), active=False, size=44),
    node("TrafficManagerLocked", [rect((0, 0), (460, 360)), image((0.3, 0.3, 0.3, 1), "button")], [
        node("Text", [rect((0, 80), (440, 80)), menu_label("TRAFFIC MANAGER", 40)]),
        node("Lock", [rect((0, -20), (100, 100)), image((1, 1, 1, 1), "lock", False)]),
        node("Hint", [rect((0, -120), (440, 60)), menu_label("Open 4 career levels", 30)])]),
    menu_button("Race", "RACE", 560, 0, 460, 360, [cmd("TrainRaceGaurage")], color=(0.75, 0.2, 0.2, 1),
                active=False, size=52),
    node("RaceLocked", [rect((560, 0), (460, 360)), image((0.3, 0.3, 0.3, 1), "button")], [
        node("Text", [rect((0, 80), (440, 80)), menu_label("RACE", 40)]),
        node("Lock", [rect((0, -20), (100, 100)), image((1, 1, 1, 1), "lock", False)]),
        node("Hint", [rect((0, -120), (440, 60)), menu_label("Open 6 traffic levels", 30)])]),
    menu_button("Back", "BACK", -780, 470, 260, 90, [cmd("BackMenutoMode")]),
    coins("Coins")], bg=(0.05, 0.08, 0.14, 0.85))
# Opens over the still visible garage, so it covers the whole screen.
panels[9] = panel("RaceLevels", [
    title("RACE"),
    node("Grid", [fill()], grid("Level", 11, race_click, False)),
    menu_button("Back", "BACK", -780, 470, 260, 90, [cmd("TrainRaceGleveltogaurage")]),
    coins("Coins")], bg=(0.05, 0.08, 0.14, 1.0))
livery_groups = []
for i in range(4):
    kids = []
    for k in range(3):
        kids.append(menu_button(f"Livery{k}", f"STYLE {k + 1}", -400 + k * 400, -300, 340, 110,
                                [call("setTexture", "int", k)], color=[(0.8, 0.2, 0.2, 1), (0.2, 0.4, 0.8, 1),
                                                                       (0.2, 0.6, 0.3, 1)][k]))
    livery_groups.append(node(f"Liveries{i}", [fill()], kids, active=(i == 0)))
panels[10] = panel("Livery", [
    title("PAINT SHOP"),
    *livery_groups,
    menu_button("Back", "DONE", -780, 470, 260, 90, [cmd("Backgaragetolevel")])])
panels[4] = panel("Loading", [
    node("Text", [rect((0, 0), (900, 120)), menu_label("Loading...", 64)]),
    node("Hint", [rect((0, -120), (1200, 70)), menu_label("Get ready to drive", 36, (0.85, 0.85, 0.85, 1))])],
    bg=(0.02, 0.03, 0.06, 1.0))

order = [0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 4]  # the loading panel draws over everything
names = {i: panels[i]["name"] for i in panels}
canvas = node("Canvas", [{"type": "Canvas", "fields": {"sortOrder": 0}}, fill()], [panels[i] for i in order])
P = lambda i: "/Canvas/" + names[i]

garage = []
# One turntable with its train; each garage train is an instance with its own
# engine length.
# The cars are the driving scenes' models at a little over half size, so engine
# and coach fit on the deck; each stands on its own wheelsets.
GARAGE_SCALE = 0.55
def wheelsets():
    return [node(f"W{k + 1}", [{"type": "Renderer", "fields": {"mesh": "cylinder", "sharedMaterial": "Rail",
                                                            "model": "trains/wheelset.glb"}}],
                 position=[0, 0.45, z], rotation=[0, 0, 90], scale=[0.9, 1.5, 0.9])
            for k, z in enumerate((5, 3, -3, -5))]
def part(name, z, model):
    return node(name, [{"type": "Renderer", "fields": {"mesh": "box", "sharedMaterial": "Livery0",
                                                       "model": model}},
                       {"type": "TrainModify", "fields": {"TrainMats": LIVERIES, "Mesh": "."}}],
                wheelsets(), position=[0, 0.3, z], scale=[GARAGE_SCALE] * 3)
# A pale deck on a dark steel ring, so the black underframe and the wheels stand
# out against it and the table's edge reads against the floor.
prefab = node("GarageTrain", [{"type": "GRCamRotate"}], [
    node("Ring", [{"type": "Renderer", "fields": {"mesh": "cylinder", "sharedMaterial": "Rail"}}],
         position=[0, 0.08, 0], scale=[16.6, 0.16, 16.6]),
    node("Deck", [{"type": "Renderer", "fields": {"mesh": "cylinder", "sharedMaterial": "Default"}}],
         position=[0, 0.12, 0], scale=[15.6, 0.2, 15.6]),
    part("Engine", 14 * GARAGE_SCALE / 2, "trains/express_loco.glb"),
    part("Coach", -14 * GARAGE_SCALE / 2 - 0.2, "trains/express_coach.glb")])
# Each train's viewpoint, from its table's centre: in front at the left, and as
# near as lets the turning train, at every angle of its table, stay whole
# between the garage's data sheet, its buttons at the right, the browsing
# arrows below and the title; turned a little right of the table's centre, as
# the buttons' column is narrower than the sheet.
VIEW = (-14, 7, -20)
VIEW_TURN = [12, 33, 0]


def bay_lights(i, x):
    """The lamps of one table, besides the hall's key light (the Sun): a broad
    fill from the camera's right that lifts the shaded side, and a rim light
    high behind that draws the roof line and the far side off the back wall.
    White, so a livery shows its own colour. Their reach stops short of the
    next table, so with one lamp (the lowest quality) the fill, nearest the
    camera, is the one kept."""
    def lamp(name, pos, intensity, reach):
        return node(f"{name}{i}", [{"type": "Light", "fields": {
            "type": 1, "intensity": intensity, "range": reach}}], position=pos)
    return [lamp("Fill", [x - 2, 6, -9], 1.2, 20),
            lamp("Rim", [x + 2, 7, 8], 1.2, 20)]


for i, (nm, speed, power, price) in enumerate(TRAINS):
    x = i * 30
    style = STYLES[i]
    # Each train has its own livery set, in the order the driving scenes use.
    mats = [f"Livery{(i + k) % 4}" for k in range(4)]
    garage.append({"prefab": "GarageTrain", "name": f"Turntable{i}", "position": [x, 0, 0],
                   "overrides": {
                       "Engine": {"Renderer.model": f"trains/{style}_loco.glb", "TrainModify.TrainMats": mats,
                                  "Renderer.sharedMaterial": mats[0]},
                       "Coach": {"Renderer.model": f"trains/{style}_coach.glb", "TrainModify.TrainMats": mats,
                                 "Renderer.sharedMaterial": mats[0]}}})
    garage.append(node(f"View{i}", position=[x + VIEW[0], VIEW[1], VIEW[2]], rotation=VIEW_TURN))
    garage.extend(bay_lights(i, x))

menu_fields = {
    "Menupanels": [P(i) for i in range(11)],
    "Cameratrain": [f"/Garage/View{i}" for i in range(4)],
    "Specifaction": [P(2) + f"/Sheet{i}" for i in range(4)],
    "Texturebtns": [P(10) + f"/Liveries{i}" for i in range(4)],
    "Trainsprice": [t[3] for t in TRAINS],
    "showcarprice": P(2) + "/PriceTag/Price",
    "priceimage": P(2) + "/PriceTag",
    "buybtn": P(2) + "/Buy",
    "Purchsedimage": P(2) + "/Owned",
    "Soundbtnon": P(5) + "/SoundOn", "Soundbtnoff": P(5) + "/SoundOff",
    "Musicbtnon": P(5) + "/MusicOn", "Musicbtnoff": P(5) + "/MusicOff",
    "Menuaudio": "/Menu/Click", "Musicaudio": "/Menu/Music", "impact": "click",
    "Qaulityimages": [P(5) + f"/QualityMarks/Mark{q}" for q in range(6)],
    "Scores1": P(0) + "/Coins/Amount", "Scores2": P(1) + "/Coins/Amount", "Scores3": P(2) + "/Coins/Amount",
    "Scores4": P(5) + "/Coins/Amount", "Scores5": P(7) + "/Coins/Amount", "Scores6": P(8) + "/Coins/Amount",
    "Scores7": P(9) + "/Coins/Amount",
    "enoughcoinpanels": P(2) + "/NotEnoughCoins",
    "Cameralerp": "/CameraRig",
    "Unlocklevels": [P(1) + f"/Grid/Level{i + 1}" for i in range(15)],
    "lockimage": [P(1) + f"/Grid/Level{i + 1}/Lock" for i in range(15)],
    "tickimage": [P(1) + f"/Grid/Level{i + 1}/Tick" for i in range(15)],
    "UnlockTrafficlevels": [P(7) + f"/Grid/Level{i + 1}" for i in range(14)],
    "lockimageStation": [P(7) + f"/Grid/Level{i + 1}/Lock" for i in range(14)],
    "UnlockRacelevels": [P(9) + f"/Grid/Level{i + 1}" for i in range(11)],
    "lockimageRace": [P(9) + f"/Grid/Level{i + 1}/Lock" for i in range(11)],
    "menuobj": P(8) + "/ModeArt", "levelobj": P(1) + "/LevelArt", "gargeobj": P(2) + "/GarageArt",
    "RaceModegauragetolevelbtn": P(2) + "/RaceFlowBadge",
    "passengertogaurage": P(2) + "/BackToModes",
    "ModifyCareer": P(2) + "/Livery",
    "ModifyEngine": [f"/Garage/Turntable{i}/Engine" for i in range(4)],
    "ModifyBuggie1": [f"/Garage/Turntable{i}/Coach" for i in range(4)],
    "TrafficManagerbtn": P(8) + "/TrafficManager", "TrafficManagerLockbtn": P(8) + "/TrafficManagerLocked",
    "RaceModebtn": P(8) + "/Race", "RaceModeLockbtn": P(8) + "/RaceLocked",
    "camAnim": "/CameraRig",
}
def showroom():
    """The hall round the four tables: a pale floor and walls that close the view
    on every side the cameras look (the title's slow look round too), open to a
    pale sky like a glass roof. They cast no shadow: the key light comes
    through them."""
    def slab(name, material, pos, size):
        return node(name, [{"type": "Renderer", "fields": {"mesh": "box", "sharedMaterial": material,
                                                           "castShadows": False}}],
                    position=pos, scale=size)
    return [slab("Floor", "Platform", [45, -0.25, -5], [190, 0.5, 70]),
            slab("BackWall", "Default", [45, 10, 20], [190, 20, 1]),
            slab("FrontWall", "Default", [45, 10, -40], [190, 20, 1]),
            slab("LeftWall", "Default", [-50, 10, -5], [1, 20, 70]),
            slab("RightWall", "Default", [140, 10, -5], [1, 20, 70]),
            # A darker skirting along the walls' foot, where floor and wall would
            # otherwise run together.
            slab("Skirting", "Rail", [45, 0.4, 19.4], [190, 0.8, 0.3])] + [
            # Pilasters give the back wall its scale, their sides shaded apart
            # by the key light.
            slab(f"Pilaster{n}", "Default", [-45 + 15 * n, 10, 19.2], [1.4, 20, 0.8])
            for n in range(13)]


roots = [
    node("Menu", [{"type": "Menu", "fields": menu_fields}], [
        node("Click", [{"type": "AudioSource", "fields": {"playOnAwake": False}}]),
        node("Music", [{"type": "AudioSource", "fields": {"clip": "music_menu", "loop": True, "playOnAwake": True,
                                                           "volume": 0.6}}])]),
    # A pale background: the ambient light comes from the sky's colour, and a
    # neutral one keeps the liveries true.
    node("CameraRig", [{"type": "Camera", "fields": {"fieldOfView": 55, "depth": 0,
                                                     "clearColor": [0.74, 0.76, 0.8, 1]}},
                       {"type": "AudioListener"},
                       menu_camera_animator()],
         position=list(VIEW), rotation=VIEW_TURN),
    # The key light: white, high and some 30 degrees to the camera's left, on the
    # trains' near side and the back wall.
    node("Sun", [{"type": "Light", "fields": {"intensity": 1.0}}], rotation=[40, 60, 0]),
    node("Showroom", [], showroom()),
    node("Garage", [], garage),
    # The settings' privacy entry asks for the consent form again.
    node("Privacy", [{"type": "ConsentFormManager"}]),
    canvas,
]
# F9 saves a screenshot in every scene.
roots.append({"name": "Screenshots", "components": [{"type": "TakeScreenshot"}]})


def write(out):
    out.prefab("GarageTrain", prefab)
    out.scene("MainMenu", {"roots": roots})

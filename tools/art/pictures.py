"""The models' detail pictures, generated (no image files in the repository): each
one multiplies its part's colour, so its mean stays near white and its detail is
darker (mortar stays the brick's own colour, the bricks shade below it).

Every picture repeats; the tile comment gives the metres one repeat covers, as
passed to artkit.material(tile=...).
"""
import math

import artkit as k


def _grey(x):
    return (x, x, x)


def brick():
    """Stretcher bond, 0.25 x 0.075 m bricks with 1 cm joints; tile 1.0 x 0.6 m."""
    def texel(u, v):
        rows, cols = 8, 4
        row = math.floor(v * rows)
        fv = v * rows - row
        shift = 0.5 if row % 2 else 0.0
        x = u * cols + shift
        col = math.floor(x)
        fu = x - col
        if fv < 0.12 or fu < 0.04:
            return _grey(1.0)  # the mortar: the part's colour itself
        shade = 0.72 + 0.2 * k._hash(col % cols, row, 7) + 0.08 * k.grain(u, v, 3)
        return (shade, shade * 0.94, shade * 0.9)
    return k.picture("Brick", texel, 256)


def plaster():
    """Rendered wall with a little weathering; tile 2 x 2 m."""
    def texel(u, v):
        g = k.grain(u, v, 11)
        streak = k.noise(u, 0.0, 16, 12) * 0.06 * (1.0 - v)
        return _grey(0.88 + 0.12 * g - streak)
    return k.picture("Plaster", texel)


def tiles(name="RoofTiles", rows=8):
    """Overlapping roof tiles or slates in courses, each course shadowed at its
    lower edge; tile 2 x 2 m."""
    def texel(u, v):
        row = math.floor(v * rows)
        fv = v * rows - row
        x = u * 8 + (0.5 if row % 2 else 0.0)
        col = math.floor(x)
        fu = x - col
        shade = 0.8 + 0.15 * k._hash(col % 8, row, 5) + 0.05 * k.grain(u, v, 4)
        if fv < 0.18:
            shade *= 0.55 + 2.0 * fv
        if fu < 0.05:
            shade *= 0.75
        return _grey(shade)
    return k.picture(name, texel)


def paving():
    """Concrete slabs 1 m square with dark joints and a worn grain; tile 2 x 2 m."""
    def texel(u, v):
        fu, fv = (u * 2) % 1.0, (v * 2) % 1.0
        g = 0.85 + 0.15 * k.grain(u, v, 21)
        if min(fu, fv) < 0.015 or max(fu, fv) > 0.985:
            g *= 0.6
        return _grey(g)
    return k.picture("Paving", texel)


def planks():
    """Boards 0.2 m wide running along u, their joints and grain; tile 2 x 1 m."""
    def texel(u, v):
        boards = 5
        b = math.floor(v * boards)
        fv = v * boards - b
        grain = k.noise(u * 0.25, v, 16, 30 + b) * 0.12
        shade = 0.8 + 0.12 * k._hash(b, 0, 31) + grain
        if fv < 0.07:
            shade *= 0.5
        return (shade, shade * 0.97, shade * 0.93)
    return k.picture("Planks", texel)


def ribs(name="Ribs", count=8):
    """Corrugated or ribbed sheet: soft bands across u; tile 2 x 2 m."""
    def texel(u, v):
        s = 0.5 + 0.5 * math.cos(2 * math.pi * u * count)
        return _grey(0.74 + 0.26 * s - 0.04 * k.grain(u, v, 41))
    return k.picture(name, texel)


def grime():
    """Oily steel of an underframe: blotches and drips; tile 2 x 2 m."""
    def texel(u, v):
        g = k.grain(u, v, 51)
        drip = k.noise(u, 0.0, 32, 52) * (1.0 - v) * 0.2
        return _grey(0.7 + 0.3 * g - drip)
    return k.picture("Grime", texel)


def glass():
    """Glazing: darker at the foot, a pale diagonal reflection; tile 1.2 x 1.2 m."""
    def texel(u, v):
        d = (u + v) % 1.0
        streak = max(0.0, 1.0 - abs(d - 0.55) * 9.0) * 0.35
        return (0.7 + 0.3 * v + streak, 0.72 + 0.28 * v + streak, 0.8 + 0.2 * v + streak)
    return k.picture("Glass", texel)


def bark():
    """Bark in vertical furrows; tile 1 x 2 m (round a trunk, up it)."""
    def texel(u, v):
        furrow = k.noise(u, v * 0.125, 16, 61)
        g = 0.6 + 0.4 * furrow + 0.1 * k.noise(u, v, 32, 62)
        return (g, g * 0.95, g * 0.9)
    return k.picture("Bark", texel)


def leaves():
    """Needles in clumps, lit tips and dark hollows; tile 1.5 x 1.5 m."""
    def texel(u, v):
        clump = k.noise(u, v, 8, 71)
        fine = k.noise(u, v, 32, 72)
        g = 0.55 + 0.35 * clump + 0.2 * fine
        return (g * 0.95, g, g * 0.85)
    return k.picture("Leaves", texel)


def stone():
    """Rough rock: mottled with darker cracks; tile 2 x 2 m."""
    def texel(u, v):
        g = k.grain(u, v, 81)
        crack = abs(k.noise(u, v, 8, 82) - 0.5)
        return _grey((0.7 + 0.3 * g) * (0.7 + 0.3 * min(crack * 12, 1.0)))
    return k.picture("Stone", texel)

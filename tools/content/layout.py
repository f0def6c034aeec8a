"""Shared geometry and naming of the sample content."""

PANEL_COUNT = 24

# Panel pictures: drawn once at MASTER size and scaled down for every use.
MASTER = (1600, 1200)
CARD = (800, 600)        # TapestryImages/Panel_NN and RegularAV9Images/AV9_NN
ZOOM = (1024, 768)       # TapestryImages/Zoom_NN (camera-code scene)
ENLARGED = (1600, 1200)  # EnlargedAV9Images/AV9_NN

# The tapestry map: the panels side by side in one strip on a dark backing,
# cut into tiles that stay below common texture size limits.
MAP_CELL = (480, 360)    # one panel on the map, in pixels
MAP_BACKING = 40         # backing above and below the strip, in pixels
MAP_TILES = 4            # PANEL_COUNT / MAP_TILES panels per tile
PIXELS_PER_UNIT = 100    # map pixels per world unit

# Pin rows on the map, per trail: offset from the panel's centre in world units.
PIN_OFFSETS = {"AV9": (-0.6, 0.75), "AV10": (0.0, 0.0), "AV11": (0.6, -0.75)}


def panel_centre(n):
    """World position of the centre of panel n on the map strip."""
    w = MAP_CELL[0] / PIXELS_PER_UNIT
    return ((n + 0.5) * w, 0.0)


def panel_image(n):
    return "Panel_%02d" % n


def zoom_image(n):
    return "Zoom_%02d" % n


def regular_image(n):
    return "AV9_%02d" % n


def enlarged_image(n):
    # The screens look the enlarged picture up by the panel's own picture name.
    return "AV9_%02d" % n


def qr_name(n):
    return "QR_AV9_%02d" % n


def qr_payload(n):
    return "quillmoor:av9:%d" % n


def sticker_target(n):
    return "Sticker_%d" % n


def collectable_image(name):
    return "Collectable_" + name


def narration(trail, n):
    return "%s_%02d_Narration" % (trail, n)


def closer_look(n):
    return "AV9_%02d_CloserLook" % n

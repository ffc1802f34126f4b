"""What the picture scripts share: a PNG writer and the sunken border of
the page skins. Plain Python, no imaging library. The scripts put this
folder on their path and import it (without leaving compiled files behind):

    sys.dont_write_bytecode = True
    sys.path.insert(0, <this folder>)
    import drawing
"""
import struct
import zlib

# The light grey of the captions and the shades of a sunken border.
GREY = (220, 220, 220)
SHADOW = (160, 160, 160)
DARK = (105, 105, 105)
LIGHT = (255, 255, 255)


def write_png(path, width, height, rows):
    """rows: lists of (r, g, b) or of (r, g, b, a) pixels, one kind for the
    whole picture; the kind sets the PNG's colour type."""
    alpha = len(rows[0][0]) == 4
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def sunken_border(x, y, width, height):
    """The colour of a skin's two-pixel sunken border at (x, y), outermost
    line first: shadow then dark on the top and left, light then grey on the
    bottom and right; None inside it."""
    if x == 0 or y == 0:
        return SHADOW
    if x == width - 1 or y == height - 1:
        return LIGHT
    if x == 1 or y == 1:
        return DARK
    if x == width - 2 or y == height - 2:
        return GREY
    return None


def mix(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def draw_skin(path, width, height, inner):
    """Writes a skin of that size: the sunken border, and inside it the
    colour inner(x, y) gives."""
    rows = [[sunken_border(x, y, width, height) or inner(x, y) for x in range(width)]
            for y in range(height)]
    write_png(path, width, height, rows)

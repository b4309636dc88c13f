#!/usr/bin/python3
"""Writes every menu widget file (Assets/Data/JSON/UI) and draws their images:
button borders and banners in each state, labels, text boxes, the pause and
credits backgrounds, the three intro logos and the title logo, and the key
caps of the controls page, one per key the binding table names.
Run with /usr/bin/python3 (needs PIL); it fails on an event name the engine's
catalogue does not know, and on a controls line the binding table does not hold."""
import json
import math
import os
import re

from art_common import ROOT as ART_ROOT, SUPERSAMPLE, save, smooth_rect
from make_particle_art import GOLD, STUDIO, leaf, sparkle
from make_skeletons import slime_portrait
from PIL import Image, ImageDraw, ImageFilter, ImageFont

REPO = os.path.normpath(os.path.join(ART_ROOT, "..", ".."))
UI_JSON = os.path.join(REPO, "Assets", "Data", "JSON", "UI")
EVENT_TABLE = os.path.join(REPO, "engine", "source", "core", "EventId.cpp")
HERO = os.path.join(ART_ROOT, "Characters", "Slime_Animation")
BINDINGS = os.path.join(REPO, "Assets", "Data", "JSON", "Bindings.json")
MENU_CODE = os.path.join(REPO, "engine", "source", "menus", "MenuSystem.cpp")

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
REGULAR = os.path.join(FONT_DIR, "DejaVuSans.ttf")

TEXT = (0xFF, 0xF6, 0xE0)
BANNER = (0x3B, 0x2A, 0x4A)
BANNER_LIGHT = (0x4E, 0x3A, 0x5C)
BANNER_DARK = (0x2E, 0x22, 0x38)
BORDER = (0xC9, 0xA8, 0x6A)
HOVER = (0xFF, 0xE2, 0x8A)
CLICKED = (0xFF, 0xB8, 0x4D)
DISABLED = (0x6E, 0x64, 0x78)
NIGHT = (0x26, 0x1A, 0x33)
SHADOW = (0x14, 0x0C, 0x1C)
SLIME_BODY = (0xB3, 0xFF, 0xFF)
SLIME_SHADE = (0x5F, 0xD6, 0xD6)
CRYSTAL_LOW = (0x80, 0x80, 0xCC)
CRYSTAL_HIGH = (0xFF, 0xB3, 0xFF)

# Texture pixels per world unit: the menu camera shows 2 units over the
# screen height, and text is drawn at twice its size on a 720-line screen.
PIXELS_PER_UNIT = 720

# Every button shares the state images, so every button has this aspect.
BUTTON_ASPECT = 11 / 4
BIG_BUTTON = (0.55, round(0.55 / BUTTON_ASPECT, 4))
SMALL_BUTTON = (0.3025, round(0.3025 / BUTTON_ASPECT, 4))
BUTTON_IMAGE = (528, round(528 / BUTTON_ASPECT))

# Depths: the title sprite is at 0.012 and the banner parts between 0.01 and
# 0.003, so backdrops sit just behind the buttons and in front of the title.
PAUSE_DEPTH = 0.02
CREDITS_BG_DEPTH = 0.0115
CREDITS_TEXT_DEPTH = 0.0108
CONTROLS_DEPTH = 0.0105


def font(path, pixels):
    return ImageFont.truetype(path, int(round(pixels)))


def rgba(colour, alpha=255):
    return tuple(colour) + (int(alpha),)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def vertical_gradient(size, top, bottom):
    width, height = size
    column = Image.new("RGBA", (1, height))
    for y in range(height):
        column.putpixel((0, y), rgba(mix(top, bottom, y / max(1, height - 1))))
    return column.resize((width, height))


def rounded_mask(size, box, radius):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle(box, radius=radius, fill=255)
    return mask


def downsample(big, size):
    return big.resize(size, Image.LANCZOS)


def soft_shadow(size, box, radius, colour, alpha, blur):
    layer = Image.new("RGBA", size, rgba(colour, 0))
    ImageDraw.Draw(layer).rounded_rectangle(box, radius=radius, fill=rgba(colour, alpha))
    return layer.filter(ImageFilter.GaussianBlur(blur))


def text_layer(size, lines, colour=TEXT, shadow=SHADOW, outline=0):
    """Centred lines of text with a soft drop shadow: lines are (text, font,
    y centre as a fraction of the height, x centre fraction, anchor)."""
    layer = Image.new("RGBA", size, rgba(colour, 0))
    shade = Image.new("RGBA", size, rgba(shadow, 0))
    draw = ImageDraw.Draw(layer)
    shade_draw = ImageDraw.Draw(shade)
    for text, face, y, x, anchor in lines:
        offset = max(1, face.size * 0.06)
        position = (size[0] * x, size[1] * y)
        shade_draw.text((position[0], position[1] + offset), text, font=face, anchor=anchor,
                        fill=rgba(shadow, 170), stroke_width=max(1, int(face.size * 0.05)),
                        stroke_fill=rgba(shadow, 170))
        draw.text(position, text, font=face, anchor=anchor, fill=rgba(colour),
                  stroke_width=outline, stroke_fill=rgba(shadow, 230))
    shade = shade.filter(ImageFilter.GaussianBlur(max(1, size[1] * 0.012)))
    return Image.alpha_composite(shade, layer)


# ---------------------------------------------------------------- buttons

BUTTON_STATES = {
    # state: (border colour, glow alpha, banner top, banner bottom)
    "normal": (BORDER, 0, BANNER_LIGHT, BANNER),
    "hover": (HOVER, 150, (0x64, 0x4C, 0x76), BANNER_LIGHT),
    "clicked": (CLICKED, 110, BANNER_DARK, BANNER),
    "disabled": (DISABLED, 0, (0x3A, 0x35, 0x40), (0x2A, 0x26, 0x30)),
}


def button_geometry(scale):
    """Outer box of the visible button, its corner radius and its rim width."""
    width, height = BUTTON_IMAGE[0] * scale, BUTTON_IMAGE[1] * scale
    inset = height * 0.07
    return (inset, inset, width - inset, height - inset), (height - 2 * inset) * 0.32, height * 0.055


def button_border(state):
    border, glow, _, _ = BUTTON_STATES[state]
    size = (BUTTON_IMAGE[0] * SUPERSAMPLE, BUTTON_IMAGE[1] * SUPERSAMPLE)
    box, radius, _ = button_geometry(SUPERSAMPLE)
    image = soft_shadow(size, box, radius, SHADOW, 150, size[1] * 0.03)
    if glow:
        image = Image.alpha_composite(image, soft_shadow(size, box, radius, border, glow, size[1] * 0.035))
    # The rim: a light top edge fading to the state colour.
    rim_fill = vertical_gradient(size, mix(border, (255, 255, 255), 0.35), mix(border, SHADOW, 0.25))
    image.paste(rim_fill, (0, 0), rounded_mask(size, box, radius))
    return downsample(image, BUTTON_IMAGE)


def button_banner(state):
    _, _, top, bottom = BUTTON_STATES[state]
    size = (BUTTON_IMAGE[0] * SUPERSAMPLE, BUTTON_IMAGE[1] * SUPERSAMPLE)
    box, radius, rim = button_geometry(SUPERSAMPLE)
    inner = (box[0] + rim, box[1] + rim, box[2] - rim, box[3] - rim)
    image = Image.new("RGBA", size, rgba(bottom, 0))
    image.paste(vertical_gradient(size, top, bottom), (0, 0), rounded_mask(size, inner, radius - rim))
    # A faint sheen over the upper half, the same in every state.
    sheen = Image.new("RGBA", size, (255, 255, 255, 0))
    ImageDraw.Draw(sheen).rounded_rectangle(
        (inner[0] + rim, inner[1] + rim * 0.6, inner[2] - rim, (inner[1] + inner[3]) / 2),
        radius=radius - 2 * rim, fill=(255, 255, 255, 22))
    image = Image.alpha_composite(image, sheen.filter(ImageFilter.GaussianBlur(rim * 0.6)))
    return downsample(image, BUTTON_IMAGE)


def corner_glint(size=64):
    """The small glint each button carries at its top right corner."""
    star = sparkle(size)
    tint = Image.new("RGBA", star.size, rgba(HOVER))
    tint.putalpha(star.getchannel("A").point(lambda a: int(a * 0.8)))
    return tint


def label_font(texts, scale, font_units):
    """One size for a set of labels: the given one, or smaller if the longest
    label would crowd the rounded ends."""
    face = font(BOLD, font_units * PIXELS_PER_UNIT)
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    room = scale[0] * PIXELS_PER_UNIT * 0.74
    widest = max(probe.textlength(text, font=face) for text in texts)
    return face if widest <= room else font(BOLD, face.size * room / widest)


def label_image(text, scale, face):
    size = (round(scale[0] * PIXELS_PER_UNIT), round(scale[1] * PIXELS_PER_UNIT))
    # Slightly below the middle: the cap height, not the full ascent, is centred.
    return text_layer(size, [(text, face, 0.53, 0.5, "mm")])


def toggle_label(text, scale, face, on):
    """A switch's label: its name after a small box, ticked while the switch is on."""
    size = (round(scale[0] * PIXELS_PER_UNIT), round(scale[1] * PIXELS_PER_UNIT))
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    room = size[0] * 0.74
    need = lambda f: f.size * 1.05 + probe.textlength(text, font=f)
    if need(face) > room:
        face = font(BOLD, face.size * room / need(face))
    box, gap = face.size * 0.72, face.size * 0.33
    start = (size[0] - need(face)) / 2
    text_x = (start + box + gap + probe.textlength(text, font=face) / 2) / size[0]
    big = Image.new("RGBA", (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE))
    draw = ImageDraw.Draw(big)
    s = SUPERSAMPLE
    x0, y0 = start * s, (size[1] * 0.5 - box / 2) * s
    rim = max(2, box * 0.12) * s
    draw.rounded_rectangle((x0, y0, x0 + box * s, y0 + box * s), radius=box * 0.22 * s,
                           fill=rgba(BANNER_DARK, 230), outline=rgba(BORDER), width=round(rim))
    if on:
        tick = [(x0 + box * 0.24 * s, y0 + box * 0.52 * s), (x0 + box * 0.43 * s, y0 + box * 0.72 * s),
                (x0 + box * 0.78 * s, y0 + box * 0.28 * s)]
        draw.line(tick, fill=rgba(HOVER), width=round(box * 0.16 * s), joint="curve")
    image = downsample(big, size)
    return Image.alpha_composite(image, text_layer(size, [(text, face, 0.53, text_x, "mm")]))


def page_title(text, scale):
    """A page's heading shown over the level: the controls heading's bold
    letters and gold rule, outlined to stand clear of what lies behind."""
    size = (round(scale[0] * PIXELS_PER_UNIT), round(scale[1] * PIXELS_PER_UNIT))
    face = font(BOLD, 0.15 * PIXELS_PER_UNIT)
    big = Image.new("RGBA", (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE))
    unit = PIXELS_PER_UNIT * SUPERSAMPLE
    rule_y = big.size[1] * 0.42 + unit * 0.095
    ImageDraw.Draw(big).rounded_rectangle((big.size[0] * 0.36, rule_y, big.size[0] * 0.64, rule_y + unit * 0.014),
                                          radius=unit * 0.007, fill=rgba(BORDER))
    rule = downsample(big, size)
    return Image.alpha_composite(rule, text_layer(size, [(text, face, 0.42, 0.5, "mm")],
                                                  outline=max(2, round(face.size * 0.05))))


# ---------------------------------------------------------------- text boxes

def text_haze(alpha, reach):
    """A soft dark glow behind a text box, fading to nothing before the edges;
    it is radial in the box's own proportions, so any box shape suits it."""
    size = (256, 128)
    image = Image.new("RGBA", size)
    for y in range(size[1]):
        for x in range(size[0]):
            r2 = (((x + 0.5) / size[0] - 0.5) ** 2 + ((y + 0.5) / size[1] - 0.5) ** 2) / (reach / 2) ** 2
            image.putpixel((x, y), rgba(NIGHT, alpha * max(0.0, 1.0 - r2) ** 2))
    return image


def group_title(text, scale):
    """A volume group's name, left-aligned towards its row of buttons; a thin
    dark outline keeps it clear of the particles drifting behind."""
    size = (round(scale[0] * PIXELS_PER_UNIT), round(scale[1] * PIXELS_PER_UNIT))
    face = font(BOLD, 0.06 * PIXELS_PER_UNIT)
    return text_layer(size, [(text, face, 0.53, 0.02, "lm")], outline=max(2, round(face.size * 0.06)))


def read_bindings():
    """The binding table the input code reads: key and pad names, the keys and
    pad buttons of each action, and the menus' fixed keys."""
    with open(BINDINGS) as source:
        return json.load(source)


# Window and sound keys: fixed chords of the input code, which its tests hold to.
OTHER_KEYS = [
    ("Fullscreen on and off", ["F11"]),
    ("Windowed", ["F5"]),
    ("Mute music", ["Ctrl", "M"]),
    ("Mute sound effects", ["Ctrl", "X"]),
    ("Mute narration", ["Ctrl", "N"]),
    ("Mute everything", ["Ctrl", "B"]),
]
KEY_LABELS = {"Escape": "Esc", "Left": "\u2190", "Right": "\u2192", "Up": "\u2191", "Down": "\u2193",
              "Apostrophe": "'", "Comma": ",", "Minus": "-", "Period": ".", "Slash": "/", "Semicolon": ";",
              "Equal": "=", "LeftBracket": "[", "Backslash": "\\", "RightBracket": "]", "GraveAccent": "`",
              "PrintScreen": "Print", "KeypadDecimal": "Num .", "KeypadDivide": "Num /",
              "KeypadMultiply": "Num *", "KeypadSubtract": "Num -", "KeypadAdd": "Num +",
              "KeypadEnter": "Num Enter", "KeypadEqual": "Num =", "LeftControl": "Left Ctrl",
              "RightControl": "Right Ctrl"}
PAD_LABELS = {"DpadLeft": "\u25c0", "DpadRight": "\u25b6", "DpadUp": "\u25b2", "DpadDown": "\u25bc",
              "StickLeft": "Stick \u25c0", "StickRight": "Stick \u25b6", "StickUp": "Stick \u25b2",
              "StickDown": "Stick \u25bc", "LeftBumper": "LB", "RightBumper": "RB"}
# The controls page's key buttons: one per key slot of each action.
KEY_SLOTS = 2
KEY_BUTTON = (0.275, 0.1)
NO_KEY = "UI/Keys/none.png"
PRESS_KEY = "UI/Keys/press_key.png"


def key_label(name):
    """How a key cap spells a key of the table: Keypad5 -> Num 5, PageUp -> Page Up."""
    if name in KEY_LABELS:
        return KEY_LABELS[name]
    if name.startswith("Keypad"):
        return "Num " + name[len("Keypad"):]
    return re.sub(r"(?<=[a-z])(?=[A-Z0-9])", " ", name)


def key_image(name):
    return "UI/Keys/" + name + ".png"


def key_button_name(action, slot):
    return "ButtonBind" + action + str(slot + 1)


def controls_lines():
    """(label, the action's key names, pad caps) per action, and the window lines."""
    table = read_bindings()
    play = []
    for entry in table["actions"]:
        for key in entry["keys"]:
            if key not in table["keys"]:
                raise SystemExit("the binding table binds " + entry["action"] + " to an unknown key " + key)
        pad = [PAD_LABELS.get(name, name) for name in entry.get("pad", [])]
        play.append((entry["label"], entry["keys"], pad))
    menu = {entry["command"]: entry for entry in table["menu"]}
    for command, key, button in [("Previous", "Up", "DpadUp"), ("Next", "Down", "DpadDown"),
                                 ("Press", "Enter", "A"), ("Back", "Escape", "B")]:
        if key not in menu[command]["keys"] or button not in menu[command]["pad"]:
            raise SystemExit("the menus line names " + key + " and " + button + ", which the table does not hold")
    menus = ("Menus", ["\u2191\u2193", "Enter", "Esc"], ["\u25b2\u25bc", "A", "B"])
    return play, menus, [(description, [chord]) for description, chord in OTHER_KEYS]


def key_cap(draw, x, y, text, face, height, scale):
    """One key drawn as a cap; returns its width."""
    pad = height * 0.32
    width = max(height, draw.textlength(text, font=face) + 2 * pad)
    draw.rounded_rectangle((x, y - height / 2, x + width, y + height / 2), radius=height * 0.22,
                           fill=rgba(BANNER_LIGHT), outline=rgba(BORDER), width=max(1, int(scale * 2.5)))
    draw.text((x + width / 2, y + height * 0.04), text, font=face, anchor="mm", fill=rgba(TEXT))
    return width


def framed_panel(size):
    """A gold-rimmed dusk panel filling a box of size pixels, drawn large; text
    boxes that need a backing of their own carry it in their text image."""
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    unit = PIXELS_PER_UNIT * SUPERSAMPLE
    rim = unit * 0.012
    box = (rim * 2, rim * 2, big[0] - rim * 2, big[1] - rim * 2)
    radius = min(unit * 0.06, big[1] * 0.3)
    image = soft_shadow(big, box, radius, SHADOW, 170, rim * 1.6)
    image.paste(vertical_gradient(big, BORDER, mix(BORDER, SHADOW, 0.3)), (0, 0), rounded_mask(big, box, radius))
    inner = (box[0] + rim, box[1] + rim, box[2] - rim, box[3] - rim)
    image.paste(vertical_gradient(big, BANNER_LIGHT, BANNER_DARK), (0, 0), rounded_mask(big, inner, radius - rim))
    return image


def question_panel(text, scale):
    size = (round(scale[0] * PIXELS_PER_UNIT), round(scale[1] * PIXELS_PER_UNIT))
    panel = downsample(framed_panel(size), size)
    return Image.alpha_composite(panel, text_layer(size, [(text, font(BOLD, 0.1 * PIXELS_PER_UNIT), 0.53, 0.5, "mm")]))


# Controls page geometry in world units from the panel's centre: the key
# buttons sit in the panel's key column, so the panel leaves it empty.
CONTROLS_ROW_TOP = 0.21   # first action row, from the panel's centre
CONTROLS_ROW = 0.118
CONTROLS_LEFT = -1.45     # descriptions of the left column
CONTROLS_KEYS = [-0.72, -0.42]  # key button centres
CONTROLS_PAD = -0.22      # pad caps start
CONTROLS_RIGHT = 0.38     # the window and sound column


def caps_row(draw, x, y, chords, face, cap_height, unit, line, joiner="or"):
    """Key caps left to right from x, the joiner between chords and "+" within
    one; returns where the row ends."""
    for n, chord in enumerate(chords):
        if n:
            x += unit * 0.015
            draw.text((x, y), joiner, font=line, anchor="lm", fill=rgba(mix(TEXT, BANNER, 0.35)))
            x += draw.textlength(joiner, font=line) + unit * 0.015
        for k, key in enumerate(chord):
            if k:
                draw.text((x + unit * 0.012, y), "+", font=line, anchor="lm", fill=rgba(TEXT))
                x += unit * 0.045
            x += key_cap(draw, x, y, key, face, cap_height, SUPERSAMPLE)
        x += unit * 0.01
    return x


def controls_panel(scale):
    """The controls page: a framed panel naming each action, with room for the
    key buttons the page puts over it, the pad buttons, and the window keys."""
    size = (round(scale[0] * PIXELS_PER_UNIT), round(scale[1] * PIXELS_PER_UNIT))
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    unit = PIXELS_PER_UNIT * SUPERSAMPLE
    image = framed_panel(size)
    draw = ImageDraw.Draw(image)
    title = font(BOLD, unit * 0.075)
    head = font(BOLD, unit * 0.048)
    line = font(REGULAR, unit * 0.045)
    cap = font(BOLD, unit * 0.036)
    small = font(REGULAR, unit * 0.032)
    draw.text((big[0] / 2, unit * 0.12), "Controls", font=title, anchor="mm", fill=rgba(TEXT))
    draw.rounded_rectangle((big[0] * 0.44, unit * 0.185, big[0] * 0.56, unit * 0.195), radius=unit * 0.005,
                           fill=rgba(BORDER))

    def px(x):
        return big[0] / 2 + x * unit

    def py(y):
        return big[1] / 2 - (y - 0.0) * unit

    play, menus, other = controls_lines()
    heading_y = py(CONTROLS_ROW_TOP + CONTROLS_ROW * 0.9)
    draw.text((px(CONTROLS_LEFT), heading_y), "Playing", font=head, anchor="lm", fill=rgba(HOVER))
    draw.text((px(sum(CONTROLS_KEYS) / 2), heading_y), "Keys", font=head, anchor="mm", fill=rgba(HOVER))
    draw.text((px(CONTROLS_PAD), heading_y), "Gamepad", font=head, anchor="lm", fill=rgba(HOVER))
    draw.text((px(CONTROLS_RIGHT), heading_y), "Window and sound", font=head, anchor="lm", fill=rgba(HOVER))
    for i, (label, _, pad) in enumerate(play + [menus]):
        y = py(CONTROLS_ROW_TOP - i * CONTROLS_ROW)
        draw.text((px(CONTROLS_LEFT), y), label, font=line, anchor="lm", fill=rgba(TEXT))
        if label == menus[0]:
            end = caps_row(draw, px(CONTROLS_KEYS[0]) - KEY_BUTTON[0] / 2 * unit, y, [[k] for k in menus[1]], cap,
                           unit * 0.07, unit, line, joiner="")
            if end > px(CONTROLS_PAD) - unit * 0.02:
                raise SystemExit("the menus line's keys run into the pad column")
        end = caps_row(draw, px(CONTROLS_PAD), y, [[p] for p in pad], cap, unit * 0.07, unit, line,
                       joiner="" if label == menus[0] else "or")
        if end > px(CONTROLS_RIGHT) - unit * 0.04:
            raise SystemExit("controls line too wide: " + label)
    for i, (description, choices) in enumerate(other):
        y = py(CONTROLS_ROW_TOP - i * CONTROLS_ROW)
        draw.text((px(CONTROLS_RIGHT), y), description, font=line, anchor="lm", fill=rgba(TEXT))
        end = caps_row(draw, px(CONTROLS_RIGHT + 0.52), y, choices, cap, unit * 0.07, unit, line)
        if end > big[0] - unit * 0.04:
            raise SystemExit("controls line too wide: " + description)
    draw.text((big[0] / 2, py(CONTROLS_ROW_TOP - 6 * CONTROLS_ROW + 0.03)),
              "Choose a key: press its button, then the new key (Esc keeps the old one)",
              font=small, anchor="mm", fill=rgba(mix(TEXT, BANNER, 0.25)))
    return downsample(image, size)


def key_buttons(panel_y):
    """The controls page's key buttons, each showing its slot's key as shipped."""
    table = read_bindings()
    items = []
    for row, entry in enumerate(table["actions"]):
        y = round(panel_y + CONTROLS_ROW_TOP - row * CONTROLS_ROW, 4)
        for slot in range(KEY_SLOTS):
            keys = entry["keys"]
            text = key_image(keys[slot]) if slot < len(keys) else NO_KEY
            # No event: the controls page gives each one its rebinding.
            items.append(button(key_button_name(entry["action"], slot), CONTROLS_KEYS[slot], y, text,
                                None, scale=KEY_BUTTON))
    return items


def key_cap_images():
    """(image, text) of every key the table names, a free slot and the wait."""
    table = read_bindings()
    caps = [(key_image(name), key_label(name)) for name in table["keys"]]
    return caps + [(NO_KEY, "\u2013"), (PRESS_KEY, "Press a key")]


# ---------------------------------------------------------------- backdrops

def pause_background():
    """A dusk veil over the paused level, darker towards the edges."""
    size = (320, 144)
    image = Image.new("RGBA", size)
    for y in range(size[1]):
        for x in range(size[0]):
            dx = (x - size[0] / 2) / (size[0] / 2)
            dy = (y - size[1] / 2) / (size[1] / 2)
            edge = min(1.0, math.hypot(dx, dy) / 1.3)
            image.putpixel((x, y), rgba(NIGHT, 150 + 80 * edge ** 2))
    return image


def credits_background():
    """Behind the credits text on the credits page: the crystal cave where the
    roll begins, dark, so the light outlined text reads as it does in the level."""
    size = (round(CREDITS_BACKDROP[0] * 240), round(CREDITS_BACKDROP[1] * 240))
    image = vertical_gradient(size, NIGHT, BANNER)
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    glow = Image.new("RGBA", big, rgba(CRYSTAL_HIGH, 0))
    crystals = Image.new("RGBA", big, rgba(CRYSTAL_LOW, 0))
    glow_draw, draw = ImageDraw.Draw(glow), ImageDraw.Draw(crystals)
    # (x of the foot, height, width, lean) in fractions of the image; a 16:9
    # screen shows its middle three quarters, wider screens a little more.
    for foot, height, width, lean in [(0.1, 0.5, 0.04, 0.01), (0.155, 0.42, 0.04, -0.02), (0.19, 0.28, 0.03, 0.03),
                                      (0.22, 0.16, 0.025, 0.04), (0.79, 0.18, 0.03, -0.04), (0.82, 0.3, 0.035, -0.02),
                                      (0.855, 0.44, 0.04, 0.01), (0.9, 0.34, 0.04, 0.03)]:
        base_y = big[1] * 1.02
        left, right = big[0] * (foot - width / 2), big[0] * (foot + width / 2)
        tip = (big[0] * (foot + lean), big[1] * (1.02 - height))
        shoulder = big[1] * (1.02 - height * 0.78)
        colour = mix(CRYSTAL_LOW, CRYSTAL_HIGH, height * 1.8)
        outline = [(left, base_y), (left + big[0] * lean * 0.6, shoulder), tip,
                   (right + big[0] * lean * 0.6, shoulder), (right, base_y)]
        glow_draw.polygon(outline, fill=rgba(colour, 120))
        draw.polygon(outline, fill=rgba(mix(colour, NIGHT, 0.25)))
        # The lit facet.
        draw.polygon([(big[0] * foot, base_y), tip, (right + big[0] * lean * 0.6, shoulder), (right, base_y)],
                     fill=rgba(mix(colour, (255, 255, 255), 0.25)))
    image = Image.alpha_composite(image, downsample(glow.filter(ImageFilter.GaussianBlur(big[1] * 0.05)), size))
    image = Image.alpha_composite(image, downsample(crystals, size))
    # A faint light from above the text.
    light = Image.new("RGBA", size, rgba(CRYSTAL_HIGH, 0))
    ImageDraw.Draw(light).ellipse((size[0] * 0.25, -size[1] * 0.5, size[0] * 0.75, size[1] * 0.35),
                                  fill=rgba(CRYSTAL_LOW, 60))
    return Image.alpha_composite(image, light.filter(ImageFilter.GaussianBlur(size[1] * 0.12)))


# ---------------------------------------------------------------- logos

def atlas_regions(folder, atlas_name):
    """The images of a one-page atlas in the newer layout: a name line, then
    its "key:value" lines."""
    with open(os.path.join(folder, atlas_name)) as source:
        lines = [line.strip() for line in source if line.strip()]
    page = Image.open(os.path.join(folder, lines[0])).convert("RGBA")
    regions, name, fields = {}, None, {}

    def close():
        if name is None:
            return
        if fields.get("rotate", "false") not in ("false", "0"):
            raise SystemExit(atlas_name + ": region " + name + " is stored turned, which this script does not read")
        x, y, w, h = (int(v) for v in fields["bounds"].split(","))
        regions[name] = page.crop((x, y, x + w, y + h))

    for line in lines[1:]:
        if ":" in line:
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
        else:
            close()
            name, fields = line, {}
    close()
    return regions


def slime(size):
    """The hero as the game draws it: its skeleton's images in the setup pose."""
    with open(os.path.join(HERO, "skeleton.json")) as source:
        attachments = json.load(source)["skins"][0]["attachments"]
    return slime_portrait(atlas_regions(HERO, "skeleton.atlas"), attachments, size)


def reed_emblem(height):
    """Cattail reeds and a glowing light among them: the studio's mark."""
    size = (int(height * 0.9), height)

    def draw(d, w, h):
        # (foot x, head top y, lean, head length) as fractions of the size
        for foot, top, lean, head in [(0.3, 0.2, -0.08, 0.2), (0.5, 0.06, 0.0, 0.24), (0.68, 0.3, 0.07, 0.17)]:
            x0, x1 = w * foot, w * (foot + lean)
            steps = 24
            points = [(x0 + (x1 - x0) * (t / steps) ** 2, h * (0.98 - (0.98 - top) * t / steps)) for t in range(steps + 1)]
            d.line(points, fill=rgba(TEXT), width=int(w * 0.03), joint="curve")
            hx, hy = points[-1]
            d.rounded_rectangle([hx - w * 0.045, hy + h * 0.03, hx + w * 0.045, hy + h * (0.03 + head)],
                                radius=w * 0.045, fill=rgba(TEXT))
        # Two blades curving away from the stems.
        for side in (-1, 1):
            blade = [(w * (0.5 + side * 0.04 * t / 10 + side * 0.3 * (t / 10) ** 2), h * (0.98 - 0.5 * t / 10))
                     for t in range(11)]
            d.line(blade, fill=rgba(TEXT), width=int(w * 0.022), joint="curve")
        d.ellipse([w * 0.74, h * 0.08, w * 0.9, h * 0.08 + w * 0.16], fill=rgba(GOLD))

    light = (size[0] * 0.82, size[1] * 0.08 + size[0] * 0.08)
    return smooth_rect(size[0], size[1], draw), light


def studio_logo():
    """Our studio, light on the dark intro; the quad is 4.14 by 1."""
    size = (1490, 360)
    image = Image.new("RGBA", size, rgba(GOLD, 0))
    emblem, light = reed_emblem(280)
    corner = (130, 44)
    glow_x, glow_y, glow_r = corner[0] + light[0], corner[1] + light[1], 40
    ImageDraw.Draw(image).ellipse([glow_x - glow_r, glow_y - glow_r, glow_x + glow_r, glow_y + glow_r],
                                  fill=rgba(GOLD, 150))
    image = image.filter(ImageFilter.GaussianBlur(13))
    image.alpha_composite(emblem, corner)
    words = text_layer(size, [(STUDIO.split()[0].upper(), font(BOLD, 170), 0.45, 0.62, "mm"),
                              (" ".join(STUDIO.split()[1].upper()), font(REGULAR, 64), 0.84, 0.62, "mm")])
    return Image.alpha_composite(image, words)


def team_logo():
    """The team's card: a round badge with the slime and a leaf; the quad is square
    and fills the screen height, so everything stays well inside it."""
    size = (1024, 1024)
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    image = Image.new("RGBA", big, rgba(TEXT, 0))
    draw = ImageDraw.Draw(image)
    cx, cy, r = big[0] / 2, big[1] * 0.4, big[0] * 0.2
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=rgba(BANNER), outline=rgba(BORDER), width=int(r * 0.07))
    draw.ellipse([cx - r * 0.82, cy - r * 0.82, cx + r * 0.82, cy + r * 0.82], outline=rgba(BORDER, 120),
                 width=int(r * 0.02))
    image = downsample(image, size)
    body = slime(int(r / SUPERSAMPLE * 1.1))
    image.alpha_composite(body, (int(size[0] / 2 - body.width / 2), int(size[1] * 0.4 - body.height * 0.48)))
    mark = leaf(int(r / SUPERSAMPLE * 0.55), rgba(GOLD), (0x8A, 0x5A, 0x12, 255), (0xE0, 0xA8, 0x30, 255))
    image.alpha_composite(mark, (int(size[0] / 2 + r / SUPERSAMPLE * 0.15), int(size[1] * 0.4 - r / SUPERSAMPLE * 0.95)))
    words = text_layer(size, [("THE MIREWICK TEAM", font(BOLD, 64), 0.67, 0.5, "mm"),
                              ("presents", font(REGULAR, 44), 0.745, 0.5, "mm")])
    return Image.alpha_composite(image, words)


def audio_logo():
    """The sound credit: our own sound layer; the quad is 3.79 by 1."""
    size = (1365, 360)
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    wave = Image.new("RGBA", big, rgba(SLIME_BODY, 0))
    draw = ImageDraw.Draw(wave)
    bars = 13
    for i in range(bars):
        x = big[1] * 0.18 + i * big[1] * 0.058
        level = 0.18 + 0.62 * abs(math.sin(i * 0.55 + 0.4)) * math.sin(math.pi * (i + 0.5) / bars)
        colour = mix(SLIME_SHADE, SLIME_BODY, level)
        draw.rounded_rectangle([x, big[1] * (0.5 - level / 2), x + big[1] * 0.034, big[1] * (0.5 + level / 2)],
                               radius=big[1] * 0.017, fill=rgba(colour))
    image = downsample(wave, size)
    words = text_layer(size, [("Sound by", font(REGULAR, 52), 0.27, 0.63, "mm"),
                              ("EventAudio", font(BOLD, 128), 0.53, 0.63, "mm"),
                              ("the Tovel engine's own sound layer", font(REGULAR, 40), 0.8, 0.63, "mm")])
    return Image.alpha_composite(image, words)


def title_logo():
    """The game's name with the slime as the dot of its first i; the quad is 5 by 1."""
    size = (1440, 288)
    face = font(BOLD, 230)
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    big_face = font(BOLD, 230 * SUPERSAMPLE)
    # Dotless i, so the slime can be the dot.
    word = "M\u0131rewick"
    mask = Image.new("L", big, 0)
    ImageDraw.Draw(mask).text((big[0] / 2, big[1] * 0.58), word, font=big_face, anchor="mm", fill=255)
    fill = vertical_gradient(big, TEXT, GOLD)
    letters = Image.new("RGBA", big, rgba(TEXT, 0))
    letters.paste(fill, (0, 0), mask)
    outline = Image.new("RGBA", big, rgba(SHADOW, 0))
    ImageDraw.Draw(outline).text((big[0] / 2, big[1] * 0.58), word, font=big_face, anchor="mm",
                                 fill=rgba(SHADOW), stroke_width=int(big_face.size * 0.045), stroke_fill=rgba(SHADOW))
    glow = Image.new("RGBA", big, rgba(GOLD, 0))
    ImageDraw.Draw(glow).text((big[0] / 2, big[1] * 0.58), word, font=big_face, anchor="mm",
                              fill=rgba(GOLD, 90), stroke_width=int(big_face.size * 0.09), stroke_fill=rgba(GOLD, 90))
    glow = glow.filter(ImageFilter.GaussianBlur(big[1] * 0.05))
    image = Image.alpha_composite(Image.alpha_composite(glow, outline), letters)
    image = downsample(image, size)
    # Where the dotless i stands: the advance of "M" from the word's left edge.
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    left = size[0] / 2 - probe.textlength(word, font=face) / 2
    i_centre = left + probe.textlength("M", font=face) + probe.textlength("\u0131", font=face) / 2
    top = size[1] * 0.58 - (probe.textbbox((0, 0), word, font=face, anchor="mm")[3]
                            - probe.textbbox((0, 0), word, font=face, anchor="mm")[1]) / 2
    body = slime(112)
    image.alpha_composite(body, (int(i_centre - body.width / 2), int(top - body.height * 0.8)))
    return image


# ---------------------------------------------------------------- widget files

def button(name, x, y, label, primary, primary_data=None, secondary=None, secondary_data=None,
           scale=BIG_BUTTON, instant=False, sound=None):
    event = {} if primary is None else {"_primary": primary}
    data = {} if primary_data is None else {"_primary": primary_data}
    if secondary:
        event["_secondary"] = secondary
        if secondary_data is not None:
            data["_secondary"] = secondary_data
    values = {"_name": name, "_x": x, "_y": y, "_scale_x": scale[0], "_scale_y": scale[1],
              "_text": label, "_depth": 0.01}
    if event:
        values["_event"] = event
    if data:
        values["_data"] = data
    if sound:
        values["_clicked_sfx"] = sound
    if instant:
        values["_is_instant"] = True
    return name + ".json", {"Button": values}


def text_box(name, x, y, scale, image):
    return name + ".json", {"TextBox": {"_name": name, "_x": x, "_y": y, "_scale_x": scale[0],
                                        "_scale_y": scale[1], "_text": image}}


def icon(file_name, image, x, y, scale, depth, drift=(0, 0), lifetime=0):
    values = {"_name": image, "_x": x, "_y": y, "_scale_x": scale[0], "_scale_y": scale[1], "_depth": depth}
    if drift != (0, 0):
        values.update({"_vel_x": drift[0], "_vel_y": drift[1], "_t_max": lifetime})
    return file_name + ".json", {"Icon": values}


# Menu pages and scene codes of the menu system and scene manager.
OPTIONS_PAGE, CONTROLS_PAGE, CREDITS_PAGE, PREVIOUS_PAGE = 1, 4, 6, 8
MENU_SCENE, LEVEL_SCENE, QUIT = 5, 11, -2
KEY_F11 = 300
# Volume groups: the studio system's VCA selector and the row of the volume
# button table (onButtonAudioSwitch sends row * 10 + slot).
VOLUME_GROUPS = [("Music", 0, "UI/Text/music.png", "Music"), ("SFX", 1, "UI/Text/sound_effects.png", "Sound effects"),
                 ("Narration", 2, "UI/Text/narration.png", "Narration")]
VOLUME_LEVELS = [("Mute", "onStudioSysVCAVolumeMute", "UI/Text/mute.png", "Mute"),
                 ("Low", "onStudioSysVCAVolumeLow", "UI/Text/low.png", "Low"),
                 ("Med", "onStudioSysVCAVolumeMed", "UI/Text/medium.png", "Medium"),
                 ("Hi", "onStudioSysVCAVolumeHi", "UI/Text/high.png", "High")]

# (image, text) of the labels of the large buttons.
LABELS = [("UI/Text/play.png", "Play"), ("UI/Text/options.png", "Options"), ("UI/Text/quit.png", "Quit"),
          ("UI/Text/fullscreen.png", "Fullscreen"), ("UI/Text/controls.png", "Controls"),
          ("UI/Text/credits.png", "Credits"), ("UI/Text/back.png", "Back"), ("UI/Text/resume.png", "Resume"),
          ("UI/Text/main_menu.png", "Main menu"), ("UI/Text/yes.png", "Yes"), ("UI/Text/no.png", "No")]

BAR_Y = -0.8
# Beside the level's credits roll, which the view holds in its middle: clear of its right edge.
LEVEL_CREDITS_BUTTON_X = 1.40
VOLUME_ROW_Y = [-0.27, -0.42, -0.57]
VOLUME_TITLE = (0.5, 0.11)
CONTROLS_PANEL = (3.2, 1.18)
CONTROLS_PANEL_Y = 0.12
ARE_YOU_SURE = (1.0, 0.22)
PAUSED_TITLE = (1.0, 0.3)
# The fullscreen button's label while the game is fullscreen, and while windowed.
FULLSCREEN_ON, FULLSCREEN_OFF = "UI/Text/fullscreen.png", "UI/Text/windowed.png"
CREDITS_TEXT_SCALE = (1.3, 6.5)
# Wide enough for screens up to 2.4 by 1; a soft backdrop needs no text resolution.
CREDITS_BACKDROP = (4.8, 2.0)
CREDITS_SPEED = 0.12  # world units per second at 60 frames per second


def volume_widgets():
    widgets = []
    step = SMALL_BUTTON[0] + 0.03
    left = -(VOLUME_TITLE[0] + 0.05 + 4 * SMALL_BUTTON[0] + 3 * 0.03) / 2
    for (group, selector, title_image, _), y in zip(VOLUME_GROUPS, VOLUME_ROW_Y):
        widgets.append(text_box("TextBox" + group, round(left + VOLUME_TITLE[0] / 2, 4), y, VOLUME_TITLE, title_image))
        for slot, (level, vca_event, label, _) in enumerate(VOLUME_LEVELS):
            x = left + VOLUME_TITLE[0] + 0.05 + SMALL_BUTTON[0] / 2 + slot * step
            widgets.append(button("Button" + level + group, round(x, 4), y, label, vca_event, selector,
                                  "onButtonAudioSwitch", selector * 10 + slot, scale=SMALL_BUTTON, instant=True))
    return widgets


def credits_roll():
    """The credits text rises from just below its first lines to its last ones
    over the page; the icon moves drift * 0.1667 per frame."""
    top_at = 0.9   # the top of the text starts just under the screen's top edge
    end_at = -0.55  # and the bottom stops above the Back button's row
    half = CREDITS_TEXT_SCALE[1] / 2
    start = top_at - half
    travel = (end_at + half) - start
    per_frame = CREDITS_SPEED / 60
    return start, (0, round(per_frame / 0.1667, 5)), round(travel / CREDITS_SPEED * 1000)


def fullscreen_button(x):
    """Switches with F11; its label shows the mode in force."""
    file_name, content = button("ButtonFullscreen", x, BAR_Y, FULLSCREEN_ON, "onSimulatedKeyPress", KEY_F11,
                                "onSimulatedKeyRelease", KEY_F11)
    content["Button"]["_text_windowed"] = FULLSCREEN_OFF
    return file_name, content


def widgets():
    credits_start, credits_drift, credits_time = credits_roll()
    bar = [-0.975, -0.325, 0.325, 0.975]
    items = [
        # Main page: a column under the slime.
        button("ButtonPlay", 0, -0.34, "UI/Text/play.png", "onTrySceneChange", LEVEL_SCENE),
        button("ButtonOptions", 0, -0.58, "UI/Text/options.png", "onMenuChange", OPTIONS_PAGE),
        button("ButtonQuit", 0, -0.82, "UI/Text/quit.png", "onTrySceneChange", QUIT, sound="Menu_SelectQuit1"),
        # Options page: the volume rows, then a bar of buttons.
        fullscreen_button(bar[0]),
        button("ButtonControls", bar[1], BAR_Y, "UI/Text/controls.png", "onMenuChange", CONTROLS_PAGE),
        button("ButtonCredits", bar[2], BAR_Y, "UI/Text/credits.png", "onMenuChange", CREDITS_PAGE,
               "onParticleSBegin"),
        button("ButtonBack", bar[3], BAR_Y, "UI/Text/back.png", "onMenuChange", PREVIOUS_PAGE),
        *volume_widgets(),
        # Pause page: Options and Quit are the main page's files, so Resume and
        # Main menu complete their column from above.
        button("ButtonResume", 0, -0.1, "UI/Text/resume.png", "onInputPause"),
        button("ButtonMainMenu", 0, -0.34, "UI/Text/main_menu.png", "onTrySceneChange", MENU_SCENE),
        text_box("TextBoxPaused", 0, 0.27, PAUSED_TITLE, "UI/Text/paused.png"),
        # Confirmation page.
        text_box("TextBoxAreYouSure", 0, -0.4, ARE_YOU_SURE, "UI/Text/are_you_sure.png"),
        button("ButtonYes", -0.35, -0.7, "UI/Text/yes.png", "onConfirmative"),
        button("ButtonNo", 0.35, -0.7, "UI/Text/no.png", "onMenuChange", PREVIOUS_PAGE),
        # Controls page.
        # An icon behind the key buttons: a text box's image would lie over them.
        icon("IconControls", "UI/Text/controls_panel.png", 0, CONTROLS_PANEL_Y, CONTROLS_PANEL, CONTROLS_DEPTH),
        *key_buttons(CONTROLS_PANEL_Y),
        button("ButtonBackControls", 0, BAR_Y, "UI/Text/back.png", "onMenuChange", PREVIOUS_PAGE),
        # The page shown when a credits roll ends: back to the main menu.
        button("ButtonMMCredits", LEVEL_CREDITS_BUTTON_X, BAR_Y, "UI/Text/main_menu.png", "onTrySceneChange", MENU_SCENE),
        # Credits page. The credits-end event goes first, while the page is
        # still the credits page: with its data it also brings back the pause
        # music in the level, which going back alone does not.
        button("ButtonBackCredits", bar[3], BAR_Y, "UI/Text/back.png", "onParticleSReset", None,
               "onMenuChange", PREVIOUS_PAGE),
        icon("IconCreditsBG", "UI/credits_background.png", 0, 0, CREDITS_BACKDROP, CREDITS_BG_DEPTH),
        icon("IconCreditsText", "Logos/Credits.png", 0, round(credits_start, 4), CREDITS_TEXT_SCALE,
             CREDITS_TEXT_DEPTH, credits_drift, credits_time),
        # Pause background: the menu system centres it on the camera and
        # multiplies its scale by 200 in the level.
        icon("IconPauseBG", "UI/pause_background.png", 0, 0, (0.1, 0.045), PAUSE_DEPTH),
    ]
    return items


def event_names():
    with open(EVENT_TABLE) as source:
        return set(re.findall(r'\{\w+, "(\w+)"\}', source.read()))


def menu_pages():
    """The menu system's pages and their widget files (bare names), in its order."""
    with open(MENU_CODE) as source:
        code = source.read()
    pages = {page: re.findall(r'"UI/(\w+)\.json"', files)
             for page, files in re.findall(r"pages\[(\w+)\]\.files\s*=\s*\{(.*?)\};", code, re.S)}
    if not pages:
        raise SystemExit("no menu pages found in " + MENU_CODE)
    pause = re.search(r'"UI/(\w+)\.json"', code[code.index("PauseBackgroundFile"):]).group(1)
    # The menu system adds the controls page's key buttons from the binding table.
    pages["ControlsPage"] += [key_button_name(entry["action"], slot)
                              for entry in read_bindings()["actions"] for slot in range(KEY_SLOTS)]
    return pages, pause


def check_pages(items):
    """Every file a page lists is written here, and nothing else."""
    pages, pause = menu_pages()
    wanted = {name + ".json" for names in pages.values() for name in names} | {pause + ".json"}
    written = {file_name for file_name, _ in items}
    if wanted != written:
        raise SystemExit("widget files the menu system reads but are not made: " + ", ".join(sorted(wanted - written))
                         + "; made but not read: " + ", ".join(sorted(written - wanted)))


def check_events(items):
    known = event_names()
    for file_name, content in items:
        values = next(iter(content.values()))
        for event in values.get("_event", {}).values():
            if event not in known:
                raise SystemExit(file_name + ": '" + event + "' is not an event of the catalogue")


def write_widgets(items):
    os.makedirs(UI_JSON, exist_ok=True)
    for file_name, content in items:
        path = os.path.join(UI_JSON, file_name)
        with open(path, "w") as out:
            json.dump(content, out, indent=2)
            out.write("\n")
        print("wrote", os.path.normpath(path))


def main():
    items = widgets()
    check_pages(items)
    check_events(items)
    write_widgets(items)
    for state in BUTTON_STATES:
        save(button_border(state), "UI/Buttons/" + state + "_border.png")
        save(button_banner(state), "UI/Buttons/" + state + "_banner.png")
    save(text_haze(70, 1.0), "UI/Buttons/text_border.png")
    save(text_haze(60, 0.7), "UI/Buttons/text_banner.png")
    save(corner_glint(), "UI/Buttons/transparent_sparkle.png")
    save(Image.new("RGBA", (4, 4), rgba(TEXT, 0)), "UI/Text/blank.png")
    for labels, scale, units in [(LABELS, BIG_BUTTON, 0.085), ([l[2:] for l in VOLUME_LEVELS], SMALL_BUTTON, 0.05)]:
        face = label_font([text for _, text in labels], scale, units)
        for image, text in labels:
            save(toggle_label(text, scale, face, True) if image == FULLSCREEN_ON else label_image(text, scale, face),
                 image)
        if labels is LABELS:
            save(toggle_label("Fullscreen", scale, face, False), FULLSCREEN_OFF)
    for _, _, image, text in VOLUME_GROUPS:
        save(group_title(text, VOLUME_TITLE), image)
    save(question_panel("Are you sure?", ARE_YOU_SURE), "UI/Text/are_you_sure.png")
    save(page_title("Paused", PAUSED_TITLE), "UI/Text/paused.png")
    save(controls_panel(CONTROLS_PANEL), "UI/Text/controls_panel.png")
    # Each cap at the largest size its own name allows.
    for image, text in key_cap_images():
        save(label_image(text, KEY_BUTTON, label_font([text], KEY_BUTTON, 0.052)), image)
    save(pause_background(), "UI/pause_background.png")
    save(credits_background(), "UI/credits_background.png")
    save(studio_logo(), "Logos/Quarn_WHITE_1024px.png")
    save(team_logo(), "Logos/Logopresentation.png")
    save(audio_logo(), "Logos/FMOD Logo White - Black Background.png")
    save(title_logo(), "Logos/title_logo.png")


if __name__ == "__main__":
    main()

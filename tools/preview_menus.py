#!/usr/bin/python3
"""Composes each menu page as the game shows it, from the widget files and
their images, on a 1280x720 screen: the banner parts of every button and text
box sized as the banner behaviour sizes them, icons, the menu scene's title
and slime behind them, the pause veil in the level; and the intro logos.
Usage: preview_menus.py [folder | sheet.png]: one image per screen into the
folder (default /tmp/menu_previews), or all of them at half size on one sheet."""
import json
import os
import sys

from make_ui_art import menu_pages
from PIL import Image

TOOLS = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(TOOLS, "..", "Assets")
ART = os.path.join(ASSETS, "Art")
UI_JSON = os.path.join(ASSETS, "Data", "JSON", "UI")

SCREEN = (1280, 720)
PIXELS_PER_UNIT = SCREEN[1] / 2  # the menu camera shows 2 units of height
CLEAR = (0x26, 0x1A, 0x33, 255)
CREDITS_CLEAR = (0xDE, 0xFF, 0xFF, 255)
MARGIN = (1, 1)  # the banner archetype's margin
SPARKLE_INSET = 0.6
SPARKLE_SCALE = 0.04
PAUSE_SCALE = 50  # the pause background's scale factor besides the level's 4

INTRO_LOGOS = [("Logos/Quarn_WHITE_1024px.png", (2.07, 0.5)), ("Logos/Logopresentation.png", (2, 2)),
               ("Logos/FMOD Logo White - Black Background.png", (1.8958334, 0.5))]

# (output name, page, backdrop, hovered widget)
SHOTS = [
    ("main", "MainPage", "menu", "ButtonPlay"),
    ("options", "OptionsPage", "menu", "ButtonControls"),
    ("confirm", "ConfirmPage", "menu", "ButtonYes"),
    ("controls", "ControlsPage", "menu", None),
    ("credits", "CreditsPage", "menu", None),
    ("pause", "PausePage", "level", "ButtonResume"),
    ("options_in_level", "OptionsPage", "level", None),
    ("credits_scene", "MenuCreditsPage", "credits", "ButtonMMCredits"),
    ("confirm_in_credits", "ConfirmPage", "credits", "ButtonNo"),
]


def image(relative):
    return Image.open(os.path.join(ART, relative)).convert("RGBA")


def to_screen(x, y):
    return SCREEN[0] / 2 + x * PIXELS_PER_UNIT, SCREEN[1] / 2 - y * PIXELS_PER_UNIT


class Frame:
    """The draw set: quads with their depth, drawn back to front."""

    def __init__(self, clear):
        self.clear = clear
        self.quads = []

    def add(self, picture, centre, scale, depth):
        self.quads.append((depth, len(self.quads), picture, centre, scale))

    def render(self):
        screen = Image.new("RGBA", SCREEN, self.clear)
        for depth, _, picture, (x, y), (sx, sy) in sorted(self.quads, key=lambda q: (-q[0], -q[1])):
            width, height = round(abs(sx) * PIXELS_PER_UNIT), round(abs(sy) * PIXELS_PER_UNIT)
            if width < 1 or height < 1:
                continue
            left, top = to_screen(x - abs(sx) / 2, y + abs(sy) / 2)
            screen.alpha_composite(picture.resize((width, height), Image.LANCZOS), (round(left), round(top)))
        return screen


def banner(frame, values, state, text_image):
    """The four children of a banner, sized as the banner's Resize does."""
    x, y = values.get("_x", 0), values.get("_y", 0)
    sx, sy = values.get("_scale_x", 1), values.get("_scale_y", 1)
    border = image("UI/Buttons/" + state + "_border.png")
    strip = image("UI/Buttons/" + state + "_banner.png")
    banner_scale = ((border.width * sx - 2 * MARGIN[0]) / strip.width,
                    (border.height * sy - 2 * MARGIN[1]) / strip.height)
    text_scale = ((strip.width * banner_scale[0] - 2 * MARGIN[0]) / strip.width,
                  (strip.height * banner_scale[1] - 2 * MARGIN[1]) / strip.height)
    frame.add(border, (x, y), (sx, sy), 0.01)
    frame.add(strip, (x, y), banner_scale, 0.005)
    frame.add(image(text_image), (x, y), text_scale, 0.004)
    sparkle = "UI/Text/blank.png" if "text" in state else "UI/Buttons/transparent_sparkle.png"
    frame.add(image(sparkle), (x + sx / 2 - SPARKLE_INSET * SPARKLE_SCALE, y + sy / 2 - SPARKLE_INSET * SPARKLE_SCALE),
              (SPARKLE_SCALE, SPARKLE_SCALE), 0.003)


def resting_state(name):
    """Volume buttons rest "normal" only on the level in use (all groups start at full)."""
    if any(group in name for group in ("Music", "SFX", "Narration")):
        return "normal" if "Hi" in name else "disabled"
    return "normal"


def add_widget(frame, name, hovered):
    with open(os.path.join(UI_JSON, name + ".json")) as source:
        content = json.load(source)
    kind, values = next(iter(content.items()))
    if kind == "Button":
        banner(frame, values, "hover" if name == hovered else resting_state(name), values["_text"])
    elif kind == "TextBox":
        banner(frame, values, "text", values["_text"])
    elif kind == "Icon":
        frame.add(image(values["_name"]), (values.get("_x", 0), values.get("_y", 0)),
                  (values.get("_scale_x", 1), values.get("_scale_y", 1)), values.get("_depth", 0))


def backdrop(kind, pause_background):
    if kind == "credits":
        frame = Frame(CREDITS_CLEAR)
        # The credits roll part way up its path: 2 by 10 units.
        frame.add(image("Logos/Credits.png"), (0, -1.5), (2, 10), 3)
        return frame
    frame = Frame(CLEAR)
    if kind == "menu":
        frame.add(image("Logos/title_logo.png"), (0, 0.48), (2, 0.4), 0.012)
        # The menu's slime skeleton: 260 by 236 units at 0.004 x 0.35, feet at -0.145.
        width, height = 260 * 0.0014, 236 * 0.0014
        frame.add(image("Characters/Slime/slime.png"), (0, -0.145 + height / 2), (width, height * 1.1), 15)
    else:
        with open(os.path.join(UI_JSON, pause_background + ".json")) as source:
            values = json.load(source)["Icon"]
        frame.add(image(values["_name"]), (0, 0), (values["_scale_x"] * PAUSE_SCALE, values["_scale_y"] * PAUSE_SCALE),
                  values["_depth"])
    return frame


def screens():
    """(name, picture) of every page preview, then of every intro logo."""
    pages, pause_background = menu_pages()
    for shot, page, kind, hovered in SHOTS:
        frame = backdrop(kind, pause_background)
        for name in pages[page]:
            add_widget(frame, name, hovered)
        yield shot, frame.render()
    for name, scale in INTRO_LOGOS:
        frame = Frame(CLEAR)
        frame.add(image(name), (0, 0), scale, 0)
        yield "intro_" + os.path.basename(name).split()[0].split(".")[0], frame.render()


def contact_sheet(pictures, columns=3):
    half = (SCREEN[0] // 2, SCREEN[1] // 2)
    rows = (len(pictures) + columns - 1) // columns
    sheet = Image.new("RGB", (half[0] * columns, half[1] * rows), CLEAR[:3])
    for i, picture in enumerate(pictures):
        sheet.paste(picture.convert("RGB").resize(half, Image.LANCZOS), ((i % columns) * half[0], (i // columns) * half[1]))
    # A palette image: the sheet is flat art, and it is kept in the repository.
    return sheet.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/menu_previews"
    if out.endswith(".png"):
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        contact_sheet([picture for _, picture in screens()]).save(out, optimize=True)
        print("wrote", out)
        return
    os.makedirs(out, exist_ok=True)
    for name, picture in screens():
        path = os.path.join(out, name + ".png")
        picture.convert("RGB").save(path)
        print("wrote", path)


if __name__ == "__main__":
    main()

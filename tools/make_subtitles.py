#!/usr/bin/python3
"""Renders one subtitle image per narrator phrase into Assets/Art/UI/Subtitles.

Names follow the narration: a line's phrases are <Line>_1, <Line>_2, ...;
the death quips' are Death01_0 ... Death03_2; zblank is the empty image.
Text is the phrase as spoken (tools/audio_timing.json, from make_sounds.py),
light UI text on a soft dark band, one or two lines.
"""
import json
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "Assets", "Art", "UI", "Subtitles")
TIMING = os.path.join(ROOT, "tools", "audio_timing.json")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEXT = (0xFF, 0xF6, 0xE0, 255)
BAND = (0x26, 0x1A, 0x33, 190)
MIN_W, MAX_W = 900, 1300
ONE_LINE_H, TWO_LINE_H = 72, 90


def layout(text, font, draw):
    """The phrase as one line, or split in two at the space nearest the middle."""
    if draw.textlength(text, font=font) <= MAX_W - 120:
        return [text]
    spaces = [i for i, c in enumerate(text) if c == " "]
    cut = min(spaces, key=lambda i: abs(i - len(text) / 2))
    return [text[:cut], text[cut + 1:]]


def render(text, path):
    probe = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
    font = ImageFont.truetype(FONT, 40)
    lines = layout(text, font, probe)
    if len(lines) == 2:
        font = ImageFont.truetype(FONT, 30)
    width = max(MIN_W, min(MAX_W, int(max(probe.textlength(l, font=font) for l in lines)) + 120))
    height = ONE_LINE_H if len(lines) == 1 else TWO_LINE_H
    band = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    ImageDraw.Draw(band).rounded_rectangle((10, 6, width - 11, height - 7), radius=height // 3, fill=BAND)
    image = band.filter(ImageFilter.GaussianBlur(4))
    draw = ImageDraw.Draw(image)
    line_h = height / len(lines)
    for i, line in enumerate(lines):
        draw.text((width / 2, line_h * (i + 0.5)), line, font=font, fill=TEXT, anchor="mm")
    image.save(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(TIMING) as source:
        timing = json.load(source)
    for name, entry in timing.items():
        first = 0 if name in ("Death01", "Death02", "Death03") else 1
        for i, phrase in enumerate(entry["phrases"]):
            render(phrase, os.path.join(OUT, f"{name}_{i + first}.png"))
    Image.new("RGBA", (MIN_W, ONE_LINE_H), (0, 0, 0, 0)).save(os.path.join(OUT, "zblank.png"))


if __name__ == "__main__":
    main()

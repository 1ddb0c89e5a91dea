#!/usr/bin/env python3
"""Writes data/Sounds/Alert.wav, the short two-tone beep of an alert.

The sound is made here from sine waves, so it is ours to ship under the program's own
licence. Run it again only to change the sound; the file is kept in the repository.
"""
import math
import struct
import sys
import wave

RATE = 22050
TONES = ((880.0, 0.09), (1320.0, 0.11))  # frequency in Hz, length in seconds
VOLUME = 0.45
FADE = 0.008  # seconds of fade in and out, so that the tones do not click


def samples():
    for frequency, length in TONES:
        count = int(RATE * length)
        fade = int(RATE * FADE)
        for i in range(count):
            envelope = min(1.0, i / fade, (count - 1 - i) / fade)
            yield VOLUME * envelope * math.sin(2 * math.pi * frequency * i / RATE)


def main(path):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Sounds/Alert.wav")

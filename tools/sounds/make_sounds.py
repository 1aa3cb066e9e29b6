#!/usr/bin/env python3
"""Writes the two check-in sounds of assets/sounds: a bright rising pair of notes for a check-in done
and a low falling buzz for a refusal. 16-bit mono PCM at 44.1 kHz, short enough to play at every scan.

    python3 tools/sounds/make_sounds.py   # rewrites assets/sounds/*.wav
"""
import math
import os
import struct
import wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', '..', 'assets', 'sounds')


def note(frequency, seconds, volume, harmonics):
    """One note with a short attack and a smooth release, so it neither clicks nor drones."""
    count = int(RATE * seconds)
    attack = int(RATE * 0.005)
    release = int(RATE * 0.04)
    samples = []
    for i in range(count):
        t = i / RATE
        value = sum(weight * math.sin(2 * math.pi * frequency * k * t) for k, weight in harmonics)
        envelope = min(1.0, i / attack) * min(1.0, (count - i) / release)
        samples.append(volume * envelope * value)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.8 * 32767 / peak
    with wave.open(os.path.join(OUT, name), 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b''.join(struct.pack('<h', int(s * scale)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    bell = [(1, 1.0), (2, 0.25), (3, 0.08)]
    write('checkin-done.wav', note(784, 0.09, 1.0, bell) + silence(0.015) + note(1175, 0.16, 1.0, bell))
    # Odd harmonics give the refusal a buzzing, square-like edge that reads as "no" from a step away.
    buzz = [(1, 1.0), (3, 0.33), (5, 0.2), (7, 0.14)]
    write('checkin-refused.wav', note(330, 0.15, 1.0, buzz) + silence(0.04) + note(220, 0.26, 1.0, buzz))


if __name__ == '__main__':
    main()

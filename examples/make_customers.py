#!/usr/bin/env python3
"""Writes customers.dat: 2500 customer records laid out as customers.layout
says, from a fixed seed, so the file is the same on every run."""
import random
import struct
import sys

COUNT = 2500
FIRST = ["Ann", "Ben", "Carla", "David", "Elena", "Farid", "Grace", "Hugo",
         "Ines", "Jonas", "Kira", "Lars", "Maya", "Nils", "Olga", "Pavel",
         "Rosa", "Sven", "Tara", "Umar", "Vera", "Walter", "Yusuf", "Zoe"]
LAST = ["Andersen", "Baker", "Costa", "Dubois", "Eriksen", "Fischer",
        "Garcia", "Hansen", "Ivanova", "Jensen", "Kowalski", "Larsen",
        "Moreau", "Novak", "Olsen", "Petrov", "Quinn", "Rossi", "Schmidt",
        "Tanaka", "Urban", "Virtanen", "Weber", "Young"]
STREETS = ["Harbour Road", "Mill Lane", "Station Street", "Church Walk",
           "Market Square", "Elm Avenue", "Bridge Street", "North Quay"]
CITIES = [("Bergen", "NO"), ("Lyon", "FR"), ("Porto", "PT"), ("Turku", "FI"),
          ("Aarhus", "DK"), ("Graz", "AT"), ("Leeds", "GB"), ("Utrecht", "NL")]


def fixed(text, size):
    return text.encode("ascii").ljust(size, b" ")


def zstring(text, size):
    return text.encode("ascii").ljust(size, b"\0")


def lstring(text, size):
    data = text.encode("ascii")
    return (bytes([len(data)]) + data).ljust(size, b"\0")


def packed(value, digits, places):
    """BCD, one digit a nibble, sign nibble C or D last."""
    size = digits // 2 + 1
    scaled = round(abs(value) * 10 ** places)
    text = str(scaled).rjust(2 * size - 1, "0")
    nibbles = [int(c) for c in text] + [0xD if value < 0 else 0xC]
    return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))


def record(rng, number):
    city, country = rng.choice(CITIES)
    orders = [rng.randrange(0, 40) for _ in range(12)]
    balance = rng.randrange(-50000, 2500000) / 100
    parts = [
        struct.pack("<I", 100000 + number),
        fixed(rng.choice(FIRST), 12),
        fixed(rng.choice(LAST), 16),
        fixed(f"{rng.randrange(1, 250)} {rng.choice(STREETS)}", 24),
        fixed(city, 16),
        zstring(str(rng.randrange(1000, 99999)), 8),
        fixed(country, 2),
        lstring(f"+{rng.randrange(30, 49)} {rng.randrange(1000000, 99999999)}", 16),
        struct.pack("<i", rng.randrange(76000, 82000)),
        packed(balance, 11, 2),
        packed(rng.choice([5000, 10000, 25000, 50000, 100000]), 9, 0),
        struct.pack("<H", sum(orders)),
        struct.pack("<f", rng.choice([0.0, 0.025, 0.05, 0.1, 0.125])),
        struct.pack("<12h", *orders),
        bytes([rng.choice([0, 0, 0, 0, 1, 2])]),
        str(rng.randrange(100, 1000) * 100 + rng.randrange(0, 100)).rjust(6, "0").encode("ascii"),
    ]
    data = b"".join(parts)
    assert len(data) == 150, len(data)
    return data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "customers.dat"
    rng = random.Random(20260314)
    with open(out, "wb") as f:
        for number in range(1, COUNT + 1):
            f.write(record(rng, number))


if __name__ == "__main__":
    main()

"""The statistics of the accuracy tool's real-voice and KlattGrid sets, free of any I/O."""

import math


def median(values):
    """The middle value, or the mean of the two middle ones; None for no values."""
    ordered = sorted(values)
    n = len(ordered)
    if n == 0:
        return None
    middle = n // 2
    return ordered[middle] if n % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def token_reading(frames, tail=0.6):
    """A token's F1 and F2: medians over the frames with a reading among the last `tail` share
    of its voiced frames (the vowel is the syllable's end). Frames are (time, voiced, reading,
    f1, f2); None when none of those frames has a reading."""
    voiced = sorted((f for f in frames if f[1]), key=lambda f: f[0])
    if not voiced:
        return None
    kept = voiced[len(voiced) - max(1, round(tail * len(voiced))):]
    read = [f for f in kept if f[2]]
    if not read:
        return None
    return median([f[3] for f in read]), median([f[4] for f in read])


def leave_one_out(tokens):
    """Classifies each token by the nearest vowel centroid in (log F1, log F2), its own
    reading left out of its vowel's centroid. tokens: list of (vowel, (f1, f2) or None).
    Returns the vowel each token is taken as, or None when it has no reading or is the only
    reading of its vowel (nothing is left to compare it with)."""
    points = [(v, (math.log(r[0]), math.log(r[1])) if r else None) for v, r in tokens]
    sums = {}
    for vowel, p in points:
        if p is None:
            continue
        s = sums.setdefault(vowel, [0.0, 0.0, 0])
        s[0] += p[0]
        s[1] += p[1]
        s[2] += 1
    results = []
    for vowel, p in points:
        if p is None or sums[vowel][2] < 2:
            results.append(None)
            continue
        best, best_distance = None, math.inf
        for other, (a, b, n) in sums.items():
            if other == vowel:
                a, b, n = a - p[0], b - p[1], n - 1
            if n == 0:
                continue
            distance = (a / n - p[0]) ** 2 + (b / n - p[1]) ** 2
            if distance < best_distance:
                best, best_distance = other, distance
        results.append(best)
    return results


def within(f1, f2, true_f1, true_f2, tolerance=0.10):
    return abs(f1 - true_f1) <= tolerance * true_f1 and abs(f2 - true_f2) <= tolerance * true_f2


def share(count, total):
    return count / total if total else None

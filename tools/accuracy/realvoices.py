"""The real-voice set: syllables spoken by one woman per language, from Debian's klettres-data,
the vowel being the syllable's last letter."""

import os
import subprocess

import worldstats

SOURCE = "/usr/share/klettres"
VOWELS = "aeiou"
LANGUAGES = {
    "es": "Spanish, a woman, F0 about 175 Hz",
    "it": "Italian, a woman, F0 about 220 Hz",
}


def tokens(lang, cache_dir):
    """(vowel, name, wav path) for each syllable ending in a vowel, decoded once to WAV so that
    every tracker reads the same samples; and the names skipped."""
    folder = os.path.join(SOURCE, lang, "syllab")
    if not os.path.isdir(folder):
        raise RuntimeError("no recordings in %s (the package klettres-data)" % folder)
    out_dir = os.path.join(cache_dir, "klettres", lang)
    os.makedirs(out_dir, exist_ok=True)
    found, skipped = [], []
    for name in sorted(os.listdir(folder)):
        stem, ext = os.path.splitext(name)
        if ext != ".ogg":
            continue
        if stem[-1:] not in VOWELS:
            skipped.append(stem)
            continue
        source = os.path.join(folder, name)
        wav = os.path.join(out_dir, stem + ".wav")
        if not os.path.exists(wav) or os.path.getmtime(wav) < os.path.getmtime(source):
            part = wav + ".part.wav"
            subprocess.run(["sox", source, part], check=True, stderr=subprocess.PIPE)
            os.replace(part, wav)
        found.append((stem[-1], stem, wav))
    return found, skipped


def evaluate(lang, toks, frames, trackers):
    """Per tracker: each token's reading, right/wrong by leave-one-out nearest centroid, and
    the per-vowel medians."""
    result = {"language": lang, "description": LANGUAGES[lang], "tokens": len(toks),
              "trackers": {}}
    for name in trackers:
        readings = [worldstats.token_reading([f.as_tuple() for f in frames[name][path]])
                    for _, _, path in toks]
        taken = worldstats.leave_one_out([(v, r) for (v, _, _), r in zip(toks, readings)])
        verdicts = [t == v for t, (v, _, _) in zip(taken, toks)]
        per_vowel = {}
        for vowel in VOWELS:
            mine = [r for (v, _, _), r in zip(toks, readings) if v == vowel and r]
            per_vowel[vowel] = {
                "tokens": sum(1 for v, _, _ in toks if v == vowel),
                "f1": worldstats.median([r[0] for r in mine]),
                "f2": worldstats.median([r[1] for r in mine]),
            }
        result["trackers"][name] = {
            "right": sum(1 for v in verdicts if v),
            "share": worldstats.share(sum(1 for v in verdicts if v), len(toks)),
            "coverage": sum(1 for r in readings if r),
            "per_vowel": per_vowel,
            "tokens": [{"name": n, "vowel": v, "f1": r[0] if r else None,
                        "f2": r[1] if r else None, "taken_as": a, "right": ok}
                       for (v, n, _), r, a, ok in zip(toks, readings, taken, verdicts)],
        }
    return result

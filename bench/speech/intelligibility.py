#!/usr/bin/python3
"""How well the starter calls are understood over engine noise.

Every starter call, spoken by the program's voice into a file
(bench_speakcalls), is mixed with a synthetic engine-and-propeller noise at a
fixed level and recognised by pocketsphinx with a grammar of the call words.
Printed for each condition (voice, chain on or off) and noise level: word
error rate (WER) and keyword hits, and for the pairs that matter the change
with a 95 % paired bootstrap interval over the calls.

The noise levels are fixed in dBFS, as a simulator's sound is: set so that
espeak-ng's plain "en" voice (English (Great Britain), where the speaker list
started with an en_GB locale) without the chain is heard at 10 dB and 5 dB
signal-to-noise ratio. A louder voice then stands further above them.

    /usr/bin/python3 bench/speech/intelligibility.py BUILD_FOLDER [--calls N] [--jobs J]

Needs pocketsphinx, its en-us model and Debian's numpy (install-intelligibility.sh),
hence the system Python.
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

MODEL = "/usr/share/pocketsphinx/model/en-us"
ACOUSTIC = os.path.join(MODEL, "en-us")
RATE = 16000
# Words that carry no figure: not counted as keywords.
STOP_WORDS = {"a", "an", "the", "and", "of", "on", "in", "to", "with", "by", "at", "then", "from", "into",
              "one", "two", "three", "four", "half", "quarter", "up", "down", "out", "over", "across"}


ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
        "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]


def number_words(n):
    """A number as it is spoken (up to 999)."""
    if n < 20:
        return ONES[n]
    if n < 100:
        return TENS[n // 10] + ("" if n % 10 == 0 else " " + ONES[n % 10])
    rest = n % 100
    return ONES[n // 100] + " hundred" + ("" if rest == 0 else " " + number_words(rest))


def words_of(text):
    text = re.sub(r"\d+", lambda m: " %s " % number_words(int(m.group())) if int(m.group()) < 1000 else " ",
                  text.lower())
    return re.findall(r"[a-z']+", text)


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)


def write_wav(path, samples):
    clipped = np.clip(np.round(samples), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(clipped.tobytes())
    return int(np.count_nonzero(np.abs(samples) > 32767))


def engine_noise(frames, seed):
    """A piston engine and a two-blade propeller at cruise: the blade-pass tone
    at 160 Hz and its harmonics falling off, the firing rate's rumble, a
    slight wobble of speed, and broadband wind noise tilted to the lows."""
    rng = np.random.default_rng(seed)
    t = np.arange(frames) / RATE
    wobble = 1.0 + 0.01 * np.sin(2 * np.pi * 0.7 * t + rng.uniform(0, 6.3))
    phase = 2 * np.pi * np.cumsum(160.0 * wobble) / RATE
    tone = np.zeros(frames)
    for n in range(1, 25):
        tone += np.sin(n * phase + rng.uniform(0, 6.3)) / n
    tone += 0.8 * np.sin(0.5 * phase + rng.uniform(0, 6.3))  # firing rumble at 80 Hz
    # Wind: white noise through a moving average of 1 ms (tilted to the lows).
    wind = np.convolve(rng.standard_normal(frames), np.ones(16) / 16, mode="same")
    noise = tone / np.sqrt(np.mean(tone ** 2)) + 0.7 * wind / np.sqrt(np.mean(wind ** 2))
    return noise / np.sqrt(np.mean(noise ** 2))


def active_rms(samples):
    """RMS of the speech's loud 10 ms windows (within 40 dB of the loudest)."""
    windows = samples[: len(samples) // 160 * 160].reshape(-1, 160)
    power = np.mean(windows ** 2, axis=1)
    if power.size == 0 or power.max() <= 0:
        return 0.0
    active = power[power > power.max() * 1e-4]
    return float(np.sqrt(np.mean(active)))


def edit_distance(ref, hyp):
    d = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        previous, d[0] = d[0], i
        for j, h in enumerate(hyp, 1):
            previous, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, previous + (r != h))
    return d[len(hyp)]


def keyword_hits(ref, hyp):
    keys = [w for w in ref if w not in STOP_WORDS]
    left = list(hyp)
    hits = 0
    for k in keys:
        if k in left:
            left.remove(k)
            hits += 1
    return hits, len(keys)


def recognise(path, grammar, dictionary):
    out = subprocess.run(["pocketsphinx_continuous", "-infile", path, "-hmm", ACOUSTIC, "-jsgf", grammar,
                          "-dict", dictionary, "-logfn", os.devnull, "-wip", "1e-3", "-dither", "yes"],
                         capture_output=True, text=True, check=False).stdout
    return words_of(" ".join(line for line in out.splitlines() if line.strip()))


def bootstrap(pairs, statistic, rounds=2000, seed=1):
    """95 % interval of statistic(resampled pairs) by resampling calls."""
    rng = random.Random(seed)
    values = sorted(statistic([pairs[rng.randrange(len(pairs))] for _ in pairs]) for _ in range(rounds))
    return values[int(0.025 * rounds)], values[int(0.975 * rounds) - 1]


def rates(scores):
    edits = sum(s["edits"] for s in scores)
    words = sum(s["words"] for s in scores)
    hits = sum(s["hits"] for s in scores)
    keys = sum(s["keys"] for s in scores)
    return 100.0 * edits / max(1, words), 100.0 * hits / max(1, keys)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder (with bench/bench_speakcalls)")
    parser.add_argument("--calls", type=int, default=0, help="only the first N calls")
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vantoro-intelligibility-")
    subprocess.run([os.path.join(args.build, "bench", "bench_speakcalls"), work], check=True)
    calls = []
    with open(os.path.join(work, "calls.tsv"), encoding="utf-8") as f:
        for line in f:
            number, text = line.rstrip("\n").split("\t", 1)
            calls.append((int(number), text))
    if args.calls:
        calls = calls[: args.calls]

    # The vocabulary model: every call word the dictionary knows, in any order.
    known = {}
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if parts:
                known.setdefault(parts[0].lower(), []).append(line)
    vocabulary = sorted({w for _, t in calls for w in words_of(t)})
    missing = [w for w in vocabulary if w not in known]
    vocabulary = [w for w in vocabulary if w in known]
    grammar = os.path.join(work, "calls.gram")
    dictionary = os.path.join(work, "calls.dict")
    with open(grammar, "w", encoding="utf-8") as f:
        f.write("#JSGF V1.0;\ngrammar calls;\npublic <calls> = ( %s )+ ;\n" % " | ".join(vocabulary))
    with open(dictionary, "w", encoding="utf-8") as f:
        for w in vocabulary:
            for entry in known[w]:
                f.write(entry)
    print(f"{len(calls)} calls, {len(vocabulary)} words in the grammar"
          + (f" (not in the dictionary, so never recognised: {' '.join(missing)})" if missing else ""))

    conditions = [c for c in ("en-plain", "us-plain", "us-chain", "en-chain")
                  if os.path.isdir(os.path.join(work, c))]
    speech = {c: {n: read_wav(os.path.join(work, c, f"{n}.wav")) for n, _ in calls} for c in conditions}
    reference_level = np.mean([active_rms(s) for s in speech["en-plain"].values()])
    levels = {"10 dB": reference_level / 10 ** (10 / 20), "5 dB": reference_level / 10 ** (5 / 20)}
    # "Clean" has a floor 50 dB down: the recogniser's front end does not
    # take the digital silence between words well.
    floor = reference_level / 10 ** (50 / 20)
    for name, rms in levels.items():
        print(f"noise '{name}': {20 * np.log10(rms / 32768):.1f} dBFS RMS")

    jobs = []
    clipped = {c: sum(1 for n, _ in calls if np.max(np.abs(speech[c][n]), initial=0) >= 32767)
               for c in conditions}
    for n, _ in calls:
        longest = max(len(speech[c][n]) for c in conditions)
        noise = engine_noise(longest, seed=n)
        for c in conditions:
            voice = speech[c][n]
            for level_name, rms in [("clean", floor)] + list(levels.items()):
                path = os.path.join(work, f"{c}-{level_name.replace(' ', '')}-{n}.wav")
                write_wav(path, voice + rms * noise[: len(voice)])
                jobs.append((c, level_name, n, path))
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        heard = dict(zip([(c, l, n) for c, l, n, _ in jobs],
                         pool.map(lambda j: recognise(j[3], grammar, dictionary), jobs)))

    texts = dict(calls)
    scores = {}
    for (c, l, n), hyp in heard.items():
        ref = words_of(texts[n])
        hits, keys = keyword_hits(ref, hyp)
        scores.setdefault((c, l), {})[n] = {"edits": edit_distance(ref, hyp), "words": len(ref), "hits": hits,
                                            "keys": keys}

    print(f"\n{'condition':<13}{'noise':<7}{'WER %':>7}{'keywords %':>12}{'clipped calls':>15}")
    for c in conditions:
        for l in ["clean"] + list(levels):
            wer, kw = rates(list(scores[(c, l)].values()))
            clip = clipped[c] if l == "clean" else ""
            print(f"{c:<13}{l:<7}{wer:>7.1f}{kw:>12.1f}{clip!s:>15}")

    print("\nchange (after - before), 95 % paired bootstrap interval over the calls:")
    for before, after in [("en-plain", "us-chain"), ("us-plain", "us-chain"), ("en-plain", "us-plain")]:
        if before not in conditions or after not in conditions:
            continue
        for l in list(levels):
            pairs = [(scores[(before, l)][n], scores[(after, l)][n]) for n, _ in calls]
            def wer_change(p):
                return rates([b for _, b in p])[0] - rates([a for a, _ in p])[0]
            def kw_change(p):
                return rates([b for _, b in p])[1] - rates([a for a, _ in p])[1]
            lo, hi = bootstrap(pairs, wer_change)
            klo, khi = bootstrap(pairs, kw_change)
            print(f"{before} -> {after}, noise {l}: WER {wer_change(pairs):+.1f} points [{lo:+.1f}, {hi:+.1f}],"
                  f" keyword hits {kw_change(pairs):+.1f} points [{klo:+.1f}, {khi:+.1f}]")
    print(f"\nfiles in {work}")


if __name__ == "__main__":
    sys.exit(main())

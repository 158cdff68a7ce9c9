#pragma once

namespace vantoro::speech::speechformats {

/// The output formats a voice offers, as the window passes them to the voice.
enum Type : int {
    Mono16kHz,
    Stereo16kHz,
    Mono22kHz,
    Stereo22kHz,
};

/// One output format: what the window lists it as and the PCM the voice then plays.
struct OutputFormat {
    Type type;
    const char *label; ///< the window's text for it
    int sampleRate;    ///< samples per second
    int channels;
    int bitsPerSample;
};

/// Every output format, in the order the window lists them. A new format is
/// one row here; the voice, the window and the tests take it from the table.
inline constexpr OutputFormat OutputFormats[] = {
    {Mono16kHz, "16kHz16BitMono", 16000, 1, 16},
    {Stereo16kHz, "16kHz16BitStereo", 16000, 2, 16},
    {Mono22kHz, "22kHz16BitMono", 22050, 1, 16},
    {Stereo22kHz, "22kHz16BitStereo", 22050, 2, 16},
};

/// The format the window starts with.
inline constexpr Type StartingFormat = Stereo22kHz;

/// The row of format number `type`, or nullptr for a number no format has.
constexpr const OutputFormat *find(int type)
{
    for (const OutputFormat &format : OutputFormats) {
        if (format.type == type)
            return &format;
    }
    return nullptr;
}

namespace detail {
/// True when `text` starts with `prefix`; `*rest` is the text after it.
constexpr bool startsWith(const char *text, const char *prefix, const char **rest)
{
    while (*prefix) {
        if (*text != *prefix)
            return false;
        ++text;
        ++prefix;
    }
    *rest = text;
    return true;
}
/// The whole number at the start of `text`; `*rest` is the text after it.
constexpr int leadingNumber(const char *text, const char **rest)
{
    int n = 0;
    while (*text >= '0' && *text <= '9')
        n = n * 10 + (*text++ - '0');
    *rest = text;
    return n;
}
/// The label says the row's rate (in whole kHz), bits and channels:
/// "<kHz>kHz<bits>Bit" and "Mono" or "Stereo".
constexpr bool labelMatches(const OutputFormat &f)
{
    const char *p = f.label;
    if (leadingNumber(p, &p) != f.sampleRate / 1000 || !startsWith(p, "kHz", &p))
        return false;
    if (leadingNumber(p, &p) != f.bitsPerSample || !startsWith(p, "Bit", &p))
        return false;
    const char *end = p;
    if (f.channels == 1)
        return startsWith(p, "Mono", &end) && !*end;
    return f.channels == 2 && startsWith(p, "Stereo", &end) && !*end;
}
constexpr bool formatsWellFormed()
{
    bool hasStarting = false;
    for (const OutputFormat &format : OutputFormats) {
        // The voice makes 16-bit PCM only; each number is one row.
        if (!labelMatches(format) || format.bitsPerSample != 16 || find(format.type) != &format)
            return false;
        hasStarting = hasStarting || format.type == StartingFormat;
    }
    return hasStarting;
}
} // namespace detail

static_assert(detail::formatsWellFormed(),
              "each output format has one row, 16-bit, whose label names its rate, bits and channels");

} // namespace vantoro::speech::speechformats

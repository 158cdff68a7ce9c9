// The hands-free controls file "Vantoro Controls.ini": whatever it holds,
// the bindings read from it are written in a text that reads as the same
// bindings, and that text is written back unchanged; a switch or key that is
// read is written in a form that reads as itself.
#include "controlscore/bindings.h"
#include "fuzzcheck.h"

using namespace vantoro::controlscore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));

    const Bindings read = Bindings::parse(text);
    const QString written = read.format();
    const Bindings back = Bindings::parse(written);
    FUZZ_REQUIRE(back.device() == read.device(), text);
    for (const Command c : allCommands()) {
        FUZZ_REQUIRE(back.key(c) == read.key(c), text + QStringLiteral("\n->\n") + written);
        FUZZ_REQUIRE(back.switchInput(c) == read.switchInput(c), text + QStringLiteral("\n->\n") + written);
    }
    FUZZ_REQUIRE(back.format() == written, text + QStringLiteral("\n->\n") + written);

    // One value on its own, as the file's lines hold them.
    const QString value = text.section(QLatin1Char('\n'), 0, 0);
    if (const auto input = SwitchInput::parse(value)) {
        FUZZ_REQUIRE(input->isBound(), value);
        FUZZ_REQUIRE(SwitchInput::parse(input->text()) == input,
                     value + QStringLiteral(" -> ") + input->text());
    }
    if (const auto key = Bindings::parseKey(value)) {
        const QString keyText = key->toString(QKeySequence::PortableText);
        FUZZ_REQUIRE(Bindings::parseKey(keyText) == key, value + QStringLiteral(" -> ") + keyText);
    }
    return 0;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

namespace vantoro::test {

/// A pattern list as an Access 2000 (Jet 4) file: two patterns (one with an
/// apostrophe in its name), a null and a fractional duration, an empty and a
/// null text, a raw bitmap, an OLE-wrapped bitmap, a small GIF and a picture
/// row without a picture.
struct AccessFixture {
    AccessFixture();
    QByteArray file; ///< the .MDB file's bytes
    QList<QVariantList>
        steps; ///< Pattern, Step, Duration, Text_Spoken, Picture_Num, Start_Sec, Var_Start_Sec
    QList<QVariantList> pictures; ///< ID, Description, Picture as the converted database must hold them
    QByteArray rawBitmap;         ///< picture 1
    QByteArray wrappedBitmap;     ///< picture 2, as the OLE object holds it
};

} // namespace vantoro::test

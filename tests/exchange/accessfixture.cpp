#include "accessfixture.h"

#include "jet4writer.h"
#include "patternfixture.h"

namespace vantoro::test {

AccessFixture::AccessFixture()
{
    using jet4::Column;
    using jet4::Type;
    rawBitmap = imageBytes("BMP", QSize(40, 30), Qt::blue);
    wrappedBitmap = imageBytes("BMP", QSize(120, 90), Qt::darkGreen);
    const QByteArray gif = imageBytes("GIF");
    const QString sunday = QStringLiteral("Sunday's Warm-up");
    const QString club = QStringLiteral("Club Pattern");
    steps = {
        {sunday, 1, 5.5, QStringLiteral("Loop"), 1, QVariant(), QVariant()},
        {sunday, 2, QVariant(), QStringLiteral("Roll"), 2, 6.0, 6.0},
        {sunday, 3, 2.75, QString(""), 3, QVariant(), QVariant()},
        {club, 1, 0.1, QStringLiteral("Take-off, then \u201Cclimb\u201D \u00E9"), 4, QVariant(), QVariant()},
        {club, 2, 12.0, QVariant(), QVariant(), QVariant(), QVariant()},
    };
    const QList<Column> stepColumns = {
        {QStringLiteral("Pattern"), Type::Text, 50},    {QStringLiteral("Step"), Type::Integer},
        {QStringLiteral("Duration"), Type::Double},     {QStringLiteral("Text_Spoken"), Type::Text, 255},
        {QStringLiteral("Picture_Num"), Type::Integer}, {QStringLiteral("Start_Sec"), Type::Single},
        {QStringLiteral("Var_Start_Sec"), Type::Single}};
    const QList<Column> pictureColumns = {{QStringLiteral("ID"), Type::Long},
                                          {QStringLiteral("Description"), Type::Text, 50},
                                          {QStringLiteral("Picture"), Type::Ole}};
    const QList<QVariantList> stored = {{1, QStringLiteral("Loop"), rawBitmap},
                                        {2, QStringLiteral("Roll"), jet4::oleWrapped(wrappedBitmap)},
                                        {3, QStringLiteral("No picture yet"), QVariant()},
                                        {4, QStringLiteral("Tiny"), gif}};
    pictures = {{1, QStringLiteral("Loop"), rawBitmap},
                {2, QStringLiteral("Roll"), wrappedBitmap},
                {3, QStringLiteral("No picture yet"), QVariant()},
                {4, QStringLiteral("Tiny"), gif}};
    file = jet4::write({{QStringLiteral("Pattern_List"), stepColumns, steps},
                        {QStringLiteral("Picture_List"), pictureColumns, stored}});
}

} // namespace vantoro::test

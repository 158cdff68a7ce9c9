#include "figurecatalog.h"

namespace vantoro::aresti {

// Our own drawings of the figures, flown from left to right unless marked
// mirrored. Lines are about two units long, loops have a radius of one; see
// figurescript.h for the tokens. Every figure begins and ends in level
// flight, except take-off (ends climbing) and landing (begins descending).
const QVector<Figure> &FigureCatalog::figures()
{
    static const QVector<Figure> list = {
        {QStringLiteral("Takeoff"), QStringLiteral("G2 P45:0.6 L1.6")},
        {QStringLiteral("Straight Flight Out"), QStringLiteral("L4")},
        {QStringLiteral("Straight Flight Back"), QStringLiteral("L4"), true},
        {QStringLiteral("Half Reverse Cuban Eight"), QStringLiteral("L0.4 P45 L0.8 R1/2 L0.8 P225:0.9 L0.6")},
        {QStringLiteral("Immelmann Turn"), QStringLiteral("L0.6 P180 R1/2 L0.8")},
        {QStringLiteral("45 Degree Down Line"), QStringLiteral("L0.6 N45 L2 P45 L0.6")},
        {QStringLiteral("Box Exit and Re-entry"), QStringLiteral("L1.5 T L1.5")},
        {QStringLiteral("One Horizontal Roll"), QStringLiteral("L1.2 R L1.2")},
        {QStringLiteral("Stall Turn"), QStringLiteral("L0.6 P90 L2 H L2.6 P90 L0.6")},
        {QStringLiteral("45 Degree Up Line"), QStringLiteral("L0.6 P45 L2 N45 L0.6")},
        {QStringLiteral("Split S"), QStringLiteral("L0.6 R1/2 P180 L0.6")},
        {QStringLiteral("Double Immelmann"), QStringLiteral("L0.6 P180 R1/2 L0.6 P180 R1/2 L0.6")},
        {QStringLiteral("Two Inside Loops"), QStringLiteral("L0.6 P360 L0.4 P360 L0.6")},
        {QStringLiteral("Two Point Roll"), QStringLiteral("L1.2 R2x2 L1.2")},
        {QStringLiteral("Half Cuban Eight"), QStringLiteral("L0.4 P225:0.9 L0.6 R1/2 L0.6 P45 L0.4")},
        {QStringLiteral("Triangular Loop"), QStringLiteral("L1.4 P135 L2 P90 L2 P135 L3.6")},
        {QStringLiteral("Landing"), QStringLiteral("A315 L1.6 P45:0.6 G2")},
        {QStringLiteral("Inverted Triangle"),
         QStringLiteral("L0.4 R1/2 L1.6 P135 L2 P90 L2 P135 L1.6 R1/2 L0.4")},
        {QStringLiteral("Inverted Half Square"), QStringLiteral("L0.4 R1/2 L0.6 N90 L2 N90 L1")},
        {QStringLiteral("Two Horizontal Rolls"), QStringLiteral("L1 R R L1")},
        {QStringLiteral("Square on Corner"), QStringLiteral("L1 P45 L1.4 P90 L1.4 P90 L1.4 P90 L1.4 P45 L1")},
        {QStringLiteral("Humpty Bump"), QStringLiteral("L2 P90 L2 P180:0.6 L2.6 P90 L0.6")},
        {QStringLiteral("Half Square on Corner"), QStringLiteral("L0.6 P45 L1.6 P90 L1.6 P45 L0.6")},
        {QStringLiteral("Cuban Eight"),
         QStringLiteral("L0.4 P225:0.9 L0.1 R1/2 L1.2 P270:0.9 L0.1 R1/2 L1.2 P45 L1.2")},
        {QStringLiteral("Figure 6"), QStringLiteral("L0.6 N90 L2 P270:0.8 L1.2 R1/2 L0.4")},
        {QStringLiteral("Vertical Downline"), QStringLiteral("L0.6 N90 L2.4 P90 L0.6")},
        {QStringLiteral("Top Hat"), QStringLiteral("L0.6 P90 L1.6 N90 L1 N90 L1.6 P90 L0.6")},
        {QStringLiteral("Figure Z"), QStringLiteral("L1.2 N135 L2.4 P135 L1.2")},
        {QStringLiteral("Triangle with Roll"),
         QStringLiteral("L0.4 R1/2 L1.6 N135 L0.75 R L0.75 N90 L2 N135 L1.6 R1/2 L0.4")},
        {QStringLiteral("Half Square with Roll"),
         QStringLiteral("L0.6 P90 L0.75 R L0.75 P90 L0.4 R1/2 L0.6")},
        {QStringLiteral("Square Loop on Corner with Rolls"),
         QStringLiteral("L1 P45 L0.45 R L0.45 P90 L1.4 P90 L0.45 R L0.45 P90 L1.4 P45 L1")},
        {QStringLiteral("Figure 9"), QStringLiteral("L0.6 P90 L2 P270:0.8 L1.2")},
        {QStringLiteral("Four Point Roll"), QStringLiteral("L1.2 R4x4 L1.2")},
        {QStringLiteral("Humpty with Half Roll"),
         QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 P180:0.5 L2.6 P90 L0.6")},
        {QStringLiteral("Roll Loop Roll"), QStringLiteral("L0.6 R L0.3 P360 L0.3 R L0.6")},
        {QStringLiteral("Half Cloverleaf"), QStringLiteral("L0.6 P90 L2 P270:0.7 L2.8 P270:0.7 L2 P90 L0.6")},
        {QStringLiteral("Reverse Figure Et"), QStringLiteral("L0.6 P90 L2 P225:0.7 L2 P45 L0.6")},
        {QStringLiteral("Two Turn Spin"), QStringLiteral("L1.4 Sp2 L2 P90 L0.6")},
        {QStringLiteral("Figure Z with Roll"), QStringLiteral("L1.2 N135 L0.95 R L0.95 P135 L1.2")},
        {QStringLiteral("Comet"), QStringLiteral("L0.6 P45 L2 P270:0.8 L2 P45 L0.6")},
        {QStringLiteral("Figure S"), QStringLiteral("L0.6 P180:0.8 L0.6 N180:0.8 L0.6")},
        {QStringLiteral("Triangle with Quarter Rolls"),
         QStringLiteral("L0.4 R1/2 L1.6 N135 L0.4 R1/4 L0.2 R1/4 L0.4 P90 L0.4 R1/4 L0.2 R1/4 L0.4 N135 L1.6 "
                        "R1/2 L0.4")},
        {QStringLiteral("Figure 9 with Roll"), QStringLiteral("L0.6 P90 L0.4 R L1.1 P270:0.8 L1.2")},
        {QStringLiteral("Roll Combination"), QStringLiteral("L0.7 R1/2 L0.1 R L0.1 R1/2 L0.7")},
        {QStringLiteral("Humpty with Half Rolls"),
         QStringLiteral("L0.6 P90 L0.75 R1/2 L0.75 P180:0.5 L1.05 R1/2 L1.05 P90 L0.6")},
        {QStringLiteral("Loop with Integrated Rolls"),
         QStringLiteral("L0.6 P90:1 R1/2 N180:1 R1/2 P90:1 L0.6")},
        {QStringLiteral("Half Square on Corner with Rolls"),
         QStringLiteral("L0.6 P45 L0.55 R1/2 L0.55 N90 L0.55 R1/2 L0.55 P45 L0.6")},
        {QStringLiteral("Half Cloverleaf with Rolls"),
         QStringLiteral("L0.6 P90 L0.75 R L0.75 P270:0.7 L2.8 P270:0.7 L0.75 R L0.75 P90 L0.6")},
        {QStringLiteral("Reverse Figure Et with Rolls"),
         QStringLiteral("L0.6 P90 L0.3 R L1.2 P225:0.7 L0.3 R L1.2 P45 L0.6")},
        {QStringLiteral("Figure Z with Snap"), QStringLiteral("L1.2 N135 L0.95 S L0.95 P135 L1.2")},
        {QStringLiteral("Comet with Rolls"),
         QStringLiteral("L0.6 P45 L0.3 R L1.2 P270:0.8 L1.2 R L0.3 P45 L0.6")},
        {QStringLiteral("Figure S with Roll"), QStringLiteral("L0.6 P180:0.8 L0.2 R L0.2 N180:0.8 L0.6")},
        {QStringLiteral("Triangle"), QStringLiteral("L0.4 R1/2 L1.6 N135 L2 N90 L2 N135 L1.6 R1/2 L0.4")},
        {QStringLiteral("Half Square"), QStringLiteral("L0.6 P90 L2 P90 L0.4 R1/2 L0.6")},
        {QStringLiteral("Figure P"), QStringLiteral("L0.6 P90 L0.4 R1/2 L1.1 P270:0.8 L1.2")},
        {QStringLiteral("Loop"), QStringLiteral("L0.8 P360 L0.8")},
        {QStringLiteral("Cloverleaf"),
         QStringLiteral("L0.6 P90 L2.8 P270:0.7 L2.8 P270:0.7 L2.8 P270:0.7 L2.8 P180:0.7 L3")},
        {QStringLiteral("Figure Et"), QStringLiteral("L0.6 P45 L2 P225:0.7 L2 P90 L0.6")},
        {QStringLiteral("Spin"), QStringLiteral("L1.4 Sp1 L2 P90 L0.6")},
        {QStringLiteral("Half Loop"), QStringLiteral("L0.6 P180 L0.6")},
        {QStringLiteral("Rolling Circle"), QStringLiteral("L0.8 O4 L0.8")},
        {QStringLiteral("Shark Fin"), QStringLiteral("L0.6 P90 L2 P135 L1.16 R1/2 L1.16 P45 L0.6")},
        {QStringLiteral("Square Octagonal Loop"),
         QStringLiteral("L0.7 P45 L0.45 P45 L1.4 P45 L0.45 P45 L1.4 P45 L0.45 P45 L1.4 P45 L0.45 P45 L2")},
        {QStringLiteral("Half Eight Sided Loop"), QStringLiteral("L0.6 P45 L0.8 P45 L0.8 P45 L0.8 P45 L0.6")},
        {QStringLiteral("Avalanche"), QStringLiteral("L0.8 P180:1 S P180:1 L0.8")},
    };
    return list;
}

const Figure *FigureCatalog::find(const QString &name)
{
    for (const Figure &f : figures()) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

} // namespace vantoro::aresti

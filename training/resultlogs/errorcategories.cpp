/*
 * Supplies the error categories for the two kinds of answer list, each pairing a text for the user
 * with the name of a yes/no field. Both lists begin with the 16 entries of shared() and then add
 * their own, 1 for spelling and 7 for reading.
 */
#include "training/resultlogs/errorcategories.h"

namespace orvia::resultlogs {
namespace {

QList<ErrorCategory> shared()
{
    // The entry without a flag must stay first, because ErrorListWindow treats position 0 as no
    // filter. The other flags become part of a filter, as in "forvaxling = True", so they have to
    // match the field names of the dataset, while the texts can be reworded freely.
    return {{QStringLiteral("Alla feltyper"), {}},
            {QStringLiteral("Förväxling"), QStringLiteral("forvaxling")},
            {QStringLiteral("Utelämning"), QStringLiteral("utelamning")},
            {QStringLiteral("Tillägg"), QStringLiteral("tillagg")},
            {QStringLiteral("Omkastning"), QStringLiteral("omkastning")},
            {QStringLiteral("Dubbelteckning"), QStringLiteral("dubbelteckning")},
            {QStringLiteral("M-regeln"), QStringLiteral("mregeln")},
            {QStringLiteral("N-regeln"), QStringLiteral("nregeln")},
            {QStringLiteral("Släktord"), QStringLiteral("slaktord")},
            {QStringLiteral("Ljudstr. tj/sj -ljudet"), QStringLiteral("tjsjljudet")},
            {QStringLiteral("Ljudstr. ng -ljudet"), QStringLiteral("ngljudet")},
            {QStringLiteral("Ljudstr. j -ljudet"), QStringLiteral("jljudet")},
            {QStringLiteral("Ljudstr. e-ä -ljudet"), QStringLiteral("eaeljudet")},
            {QStringLiteral("Ljudstr. o-å -ljudet"), QStringLiteral("oaaljudet")},
            {QStringLiteral("Ljudstr. x/c-s -ljudet"), QStringLiteral("xcsljudet")},
            {QStringLiteral("Ljudstr. rd-rt-rn -ljudet"), QStringLiteral("rdrtrnljudet")}};
}

} // namespace

const QList<ErrorCategory> &spellingCategories()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ErrorCategory> all =
        shared() +
        QList<ErrorCategory>{{QStringLiteral("Övriga fel"), QStringLiteral("ovrigafeltyper")}};
    return all;
}

const QList<ErrorCategory> &readingCategories()
{
    // Positions past the shared part differ between the lists: "Övriga fel" is at 16 for spelling
    // but at 22 here. A position is therefore only meaningful together with the list it came from.
    static const QList<ErrorCategory> all =
        shared() +
        QList<ErrorCategory>{{QStringLiteral("Fel bokstav"), QStringLiteral("felbokstav")},
                             {QStringLiteral("Ordförståelse"), QStringLiteral("ordforstaelse")},
                             {QStringLiteral("Fel ord i fras"), QStringLiteral("felifras")},
                             {QStringLiteral("Fel nonsensord"), QStringLiteral("felnonsens")},
                             {QStringLiteral("Fel uträkning"), QStringLiteral("felutrakning")},
                             {QStringLiteral("Minnesfel"), QStringLiteral("minnesfel")},
                             {QStringLiteral("Övriga fel"), QStringLiteral("ovrigafeltyper")}};
    return all;
}

} // namespace orvia::resultlogs

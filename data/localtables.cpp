/*
 * Defines the columns of the local training table. The list is built on the first call, and later
 * calls return a reference to the same one.
 */
#include "data/localtables.h"

namespace orvia {

const dataset::FieldDefs &trainingTableFields()
{
    using dataset::FieldDef;
    using T = dataset::FieldType;
    // The lambda runs once, when the static is initialised; the reference returned stays valid
    // until the program ends.
    static const dataset::FieldDefs fields = [] {
        dataset::FieldDefs f{FieldDef::of(QStringLiteral("ordid"), T::Int32),
                             FieldDef::text(QStringLiteral("helord"), 160),
                             FieldDef::text(QStringLiteral("od1_ratt"), 160)};
        // Adds od2 to od8, seven fields of size 60. The first of the series, od1_ratt, has its own
        // name and size and is therefore listed above.
        for (int i = 2; i <= 8; ++i)
            f.append(FieldDef::text(QStringLiteral("od%1").arg(i), 60));
        // Appended after the loop to keep the column order: these twelve follow od8 and make 22
        // fields in total.
        f += dataset::FieldDefs{FieldDef::text(QStringLiteral("vkelevsvar"), 60),
                                FieldDef::of(QStringLiteral("f4"), T::Int16),
                                FieldDef::of(QStringLiteral("f5"), T::Int16),
                                FieldDef::of(QStringLiteral("f6"), T::Int16),
                                FieldDef::of(QStringLiteral("vistid"), T::Int32),
                                FieldDef::of(QStringLiteral("zebeslutstid"), T::Int32),
                                FieldDef::of(QStringLiteral("zesvarpos"), T::Int16),
                                FieldDef::of(QStringLiteral("zerattpos"), T::Int16),
                                FieldDef::of(QStringLiteral("feltypid"), T::Int32),
                                FieldDef::of(QStringLiteral("visordning"), T::Int32),
                                FieldDef::text(QStringLiteral("zevisat"), 160),
                                FieldDef::text(QStringLiteral("zerattsvar"), 60)};
        return f;
    }();
    return fields;
}

} // namespace orvia

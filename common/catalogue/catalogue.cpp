/*
 * Builds the fixed table of datasets, each with its dataset name, provider name, parameters and
 * typed fields. Short helpers make single fields, and the record functions hold column groups that
 * two datasets share, so an edit to a group reaches both. build() puts the table together on the
 * first call of datasets(), and the list is const from then on. findDataset() and findProvider()
 * search that one list and return pointers into it, which callers must not free and which stay
 * valid while the program runs.
 */
#include "common/catalogue/catalogue.h"

namespace orvia::catalogue {
namespace {

using dataset::FieldDef;
using dataset::FieldDefs;
using dataset::FieldType;
using FT = dataset::FieldType;

// These helpers read their names as Latin-1. The names in the table are ASCII; a letter such as å
// in a UTF-8 source would come out as two wrong characters.
FieldDef key(const char *n)
{
    return FieldDef::key(QString::fromLatin1(n));
}
// Most columns pass no flags; ovnid in wordRecord() is Required. The anvid keys need KeyField and
// ReadOnly together and are written out with FieldDef::of in the table.
FieldDef i32(const char *n, std::uint8_t flags = dataset::NoFlags)
{
    return FieldDef::of(QString::fromLatin1(n), FT::Int32, flags);
}
FieldDef i16(const char *n)
{
    return FieldDef::of(QString::fromLatin1(n), FT::Int16);
}
// The flags are there for pgm in MinResLogCDS, which is Required. The column of the same name in
// wordRecord() has none.
FieldDef u8(const char *n, std::uint8_t flags = dataset::NoFlags)
{
    return FieldDef::of(QString::fromLatin1(n), FT::Int8u, flags);
}
FieldDef flag(const char *n)
{
    return FieldDef::of(QString::fromLatin1(n), FT::Bool);
}
// Only datum in resultLogHead() is Required. The datum of the misspelled and misread lists is
// declared without flags.
FieldDef stamp(const char *n, std::uint8_t flags = dataset::NoFlags)
{
    return FieldDef::of(QString::fromLatin1(n), FT::DateTime, flags);
}
// The width belongs to the column of one dataset, not to the name: beskrivning is 512 in
// exerciseRecord(), 255 in OvnPaketCDS and 50 in MinaElevInloggCDS. Check the dataset at hand
// before relying on a width.
FieldDef txt(const char *n, int width, std::uint8_t flags = dataset::NoFlags)
{
    return FieldDef::text(QString::fromLatin1(n), width, flags);
}
// Goes through another FieldDef factory than txt(), so the two are not interchangeable. Here too
// the width varies by dataset: namn is 50 in MinLarareCDS but 30 in OverlamnaCDS.
FieldDef wide(const char *n, int width)
{
    return FieldDef::wide(QString::fromLatin1(n), width);
}

// Makes integer parameters only, which is why the text parameter RUBURVAL of RedOvnCDS is written
// out in the table. Without `initial` the value is an invalid QVariant, which is not the same as
// 0: in MinResLogCDS, PGMID starts at 0 while ANVID starts with no value.
ParamDef param(const char *name, QVariant initial = {})
{
    return {QString::fromLatin1(name), ParamType::Int32, std::move(initial)};
}

// Makes one Bool column per name, in the order given, so the order of the error name lists is also
// the column order in the datasets built from them. It takes QStrings, unlike flag(), because the
// names come from those lists.
FieldDefs flags(const QStringList &names)
{
    FieldDefs result;
    for (const QString &n : names)
        result.append(FieldDef::of(n, FT::Bool));
    return result;
}

// The record of RedOvnCDS and VisaEnOvnCDS, 33 fields in all. It is put together in steps because
// two groups of numbered columns are made in loops.
FieldDefs exerciseRecord()
{
    FieldDefs f{key("ovnid"),
                txt("rubrik", 55),
                u8("niva"),
                i32("bokid"),
                txt("beskrivning", 512),
                i32("bokamneid"),
                u8("utdelad"),
                i32("anvid"),
                flag("stadgs13"),
                flag("stadgs46"),
                flag("stadgs79"),
                flag("stadgyhf"),
                flag("stadgyyp"),
                flag("stadgysarsk"),
                flag("stadvuxutb")};
    // Adds redrub1 to redrub9 at positions 15 to 23, after the fifteen columns above. Counting
    // starts at 1 because the number is part of the column name.
    for (int i = 1; i <= 9; ++i)
        f.append(FieldDef::text(QStringLiteral("redrub%1").arg(i), 50));
    f.append(stamp("skapad"));
    // Adds zefeltyp1 to zefeltyp4 at positions 25 to 28, after skapad at 24. AttGoraCDS lists the
    // same four by hand, so a changed name or type has to be changed there as well.
    for (int i = 1; i <= 4; ++i)
        f.append(FieldDef::of(QStringLiteral("zefeltyp%1").arg(i), FT::Int32));
    f += FieldDefs{txt("orgmarkning", 75), wide("skapadav", 50), i32("licid"), i32("program")};
    return f;
}

// Shared by GetOvnOrdCDS and RedOrdlistaCDS. The od columns are not one unbroken run: od6 is at
// position 10, then come pgm and ovnid, and od7 follows at 13. Code that steps from od1 to od8 by
// index would hit those two. od1_ratt is 160 wide like helord, the other od columns 60.
FieldDefs wordRecord()
{
    return {key("ordid"),
            txt("helord", 160),
            i32("frekvens"),
            u8("ordtyp"),
            u8("komplex"),
            txt("od1_ratt", 160),
            txt("od2_alt1", 60),
            txt("od3_alt2", 60),
            txt("od4_alt3", 60),
            txt("od5", 60),
            txt("od6", 60),
            u8("pgm"),
            i32("ovnid", dataset::Required),
            txt("od7", 60),
            txt("od8", 60)};
}

// The result log is split in two because its datasets place pgm differently. MinResLogCDS puts a
// Required Int8u pgm between head and tail, at position 6; ElevLoggarCDS joins the halves directly
// and adds pgm as an Int32 after them, at position 18.
FieldDefs resultLogHead()
{
    return {key("reslogid"), i32("ovnid"),  stamp("datum", dataset::Required),
            i32("point"),    i16("rattat"), i32("anvid")};
}

// Eleven columns that follow the head's six. With pgm between them MinResLogCDS has 18 fields;
// with three more at the end ElevLoggarCDS has 20.
FieldDefs resultLogTail()
{
    return {i32("gjorda"),         i32("antratt"),    i32("medtid"),    i32("totbestid"),
            txt("kommentar", 255), i32("f4"),         i32("f5"),        i32("f6"),
            stamp("edited"),       txt("rubrik", 55), txt("presval", 7)};
}

// Leaves out program and plattform, because OberPlatIniCDS has anvid between these columns and
// those two, while OberPlatDefCDS has not. Each dataset therefore adds its own ending.
FieldDefs presentationSettings()
{
    return {u8("pres"),    i16("slump"),  i32("pressfactor"), i32("vistid"),
            i32("mintid"), i32("maxtid"), i16("antalrimeseg")};
}

// Unlike presentationSettings(), this group already contains program and plattform, so
// PlatBerDefCDS and PlatBerIniCDS only put their own key in front and have 15 fields each.
FieldDefs fontSettings()
{
    return {txt("ofname", 50), i32("ofcolor"),    i32("ofsize"),    i32("ofstyle"),
            i32("backcolor"),  txt("efname", 50), i32("efcolor"),   i32("efsize"),
            i32("efstyle"),    u8("program"),     i32("plattform"), i32("bokstavsavst"),
            i32("radavst"),    i32("kontrast")};
}

// Six columns and the 16 spelling flags, 22 in all. There is no key among them, so keyIndex()
// gives -1 for MinaFelstavadeCDS, and for FelstavadeCDS, which only puts namn in front.
FieldDefs misspelledList()
{
    return FieldDefs{
               stamp("datum"), txt("rattsvar", 160), txt("elevsvar", 160), i32("vistid"), i32("f5"),
               i32("f6")} +
           flags(spellingErrorFlags());
}

// Differs from misspelledList() in more than the six extra flags: beslutstid stands at position 4,
// which moves f5 from 4 to 5, and there is no f6. With all 22 flags the list has 28 columns.
FieldDefs misreadList()
{
    return FieldDefs{stamp("datum"), txt("rattsvar", 160), txt("elevsvar", 160),
                     i32("vistid"),  i32("beslutstid"),    i32("f5")} +
           flags(spellingErrorFlags() + readingOnlyErrorFlags());
}

// Called once, from datasets(). Where an entry joins groups with +, the first part is written
// FieldDefs{...}, since a bare braced list cannot be an operand. Key fields come in two forms:
// key() for most, and an Int32 anvid with KeyField and ReadOnly for datasets such as
// MinaAnvUppgCDS and RedMinaEleverCDS.
QList<DatasetDef> build()
{
    // Used by entries that name no order column. Where one is named it is a field of the same
    // entry, such as ordning in ElevToDoCDS, so renaming that field means changing both places.
    const QString noOrder;
    // Shared by UpplaggElevCDS, GetLoginEleverCDS and AdmGetLicLarareCDS. anvid is an ordinary
    // column here, without KeyField, so these three have no key.
    const FieldDefs studentPick{i32("anvid"), wide("namn", 50), wide("orgavd", 25)};
    // The two names of an entry do not always differ by suffix alone: GetOvnOrdCDS goes with
    // OrdlistaDSP and FellastaCDS with FelZeSvarDSP, so neither can be worked out from the other.
    // The searches stop at the first match, so a new entry needs a dataset name and a provider
    // name not used in the list before; a repeated one would never be found.
    QList<DatasetDef> all{
        {QStringLiteral("RedOvnCDS"),
         QStringLiteral("RedOvnDSP"),
         {param("AGARE"), {QStringLiteral("RUBURVAL"), ParamType::Text, QVariant()}},
         exerciseRecord(),
         false,
         noOrder},
        {QStringLiteral("GetOvnOrdCDS"),
         QStringLiteral("OrdlistaDSP"),
         {param("OVNID")},
         wordRecord(),
         false,
         noOrder},
        {QStringLiteral("BokamnenCDS"),
         QStringLiteral("BokAmnDSP"),
         {},
         {key("bokamneid"), txt("amnesnamn", 45, dataset::Required)},
         false,
         noOrder},
        {QStringLiteral("AdmLararInloggCDS"),
         QStringLiteral("AdmLararInloggDSP"),
         {param("LICENS")},
         {key("inloggningid"), i32("anvid"), txt("inloggid", 20), txt("loginguid", 40),
          wide("namn", 50), wide("orgavd", 25)},
         false,
         QStringLiteral("anvid")},
        {QStringLiteral("GetAllOvnCDS"),
         QStringLiteral("GetOvnDSP"),
         {},
         {key("ovnid"), i32("program"), txt("rubrik", 55)},
         true,
         noOrder},
        {QStringLiteral("OvnPaketCDS"),
         QStringLiteral("OvnPaketDSP"),
         {param("PAKETAGARE")},
         {key("idovnpaket"), txt("paketnamn", 50), txt("beskrivning", 255), i32("paketagare")},
         false,
         noOrder},
        {QStringLiteral("VisaEnOvnCDS"),
         QStringLiteral("VisaEnOvnDSP"),
         {param("OVNID")},
         exerciseRecord(),
         false,
         noOrder},
        {QStringLiteral("ElevToDoCDS"),
         QStringLiteral("ElevToDoDSP"),
         {param("ELEVID")},
         {key("elevtodoid"), i32("elevid"), i32("ordning"), i32("ovnid"), i32("program"),
          txt("rubrik", 55)},
         false,
         QStringLiteral("ordning")},
        {QStringLiteral("RelOvnPaketCDS"),
         QStringLiteral("RelOvnPaketDSP"),
         {param("OVNPAKET")},
         {key("idpaketovningar"), i32("ovnpaketid"), i32("ovnid"), i32("ordning"), i32("program"),
          txt("rubrik", 55)},
         false,
         QStringLiteral("ordning")},
        {QStringLiteral("MinaAnvUppgCDS"),
         QStringLiteral("MinaAnvUppgDSP"),
         {param("MITTID")},
         {FieldDef::of(QStringLiteral("anvid"), FT::Int32, dataset::KeyField | dataset::ReadOnly),
          wide("namn", 50), i32("fodelsear"), txt("epost", 100), wide("orgavd", 25),
          i32("overordnadanv"), stamp("senastinloggad"), stamp("skapad"), i32("tabortovn")},
         false,
         noOrder},
        {QStringLiteral("MinLarareCDS"),
         QStringLiteral("MinLarareDSP"),
         {param("MINLARAREID")},
         {FieldDef::of(QStringLiteral("anvid"), FT::Int32, dataset::KeyField | dataset::ReadOnly),
          wide("namn", 50)},
         false,
         noOrder},
        {QStringLiteral("MinResLogCDS"),
         QStringLiteral("MinResLogDSP"),
         {param("ANVID"), param("PGMID", 0)},
         resultLogHead() + FieldDefs{u8("pgm", dataset::Required)} + resultLogTail(),
         false,
         noOrder},
        {QStringLiteral("MinaVKSvarCDS"),
         QStringLiteral("VKSvarDSP"),
         {param("RESULTATID")},
         FieldDefs{key("vksvarid"), i32("reslogid"), i32("ordlistid"), txt("rattsvar", 160),
                   txt("elevsvar", 160), i32("vistid"), i32("feltypid"), i32("f4"), i32("f5"),
                   i32("f6")} +
             flags(spellingErrorFlags()),
         false,
         noOrder},
        {QStringLiteral("MinaZeSvarCDS"),
         QStringLiteral("ZeSvarDSP"),
         {param("RESULTATID")},
         FieldDefs{key("zesvarid"), i32("reslogid"), i32("ordid"), txt("visat", 160),
                   i32("rattpos"), txt("rattsvar", 160), i32("svarpos"), txt("elevsvar", 160),
                   i32("feltypid"), i32("vistid"), i32("beslutstid"), i32("f4"), i32("f5")} +
             flags(spellingErrorFlags() + readingOnlyErrorFlags()),
         false,
         noOrder},
        {QStringLiteral("ElevMeddCDS"),
         QStringLiteral("ElevMeddDSP"),
         {param("ELEVID")},
         {key("meddid"), i32("elevid"), i32("frananv"), wide("namn", 50), wide("medtext", 2000),
          stamp("skickatnar"), flag("visat")},
         false,
         noOrder},
        {QStringLiteral("RedMinaEleverCDS"),
         QStringLiteral("RedMinaEleverDSP"),
         {param("LARARID")},
         {FieldDef::of(QStringLiteral("anvid"), FT::Int32, dataset::KeyField | dataset::ReadOnly),
          wide("namn", 50), wide("orgavd", 25), i32("fodelsear"), txt("epost", 100),
          i32("tabortovn"), txt("anvguid", 40), stamp("skapad")},
         false,
         noOrder},
        {QStringLiteral("UpplaggElevCDS"),
         QStringLiteral("UpplaggEleverDSP"),
         {param("LICENS"), param("LARARID")},
         studentPick,
         true,
         noOrder},
        {QStringLiteral("MinaElevInloggCDS"),
         QStringLiteral("MinaElevInloggDSP"),
         {param("LICENS", 0), param("LARARID", 0)},
         {key("inloggningid"), txt("inloggid", 20), txt("loginguid", 40), txt("beskrivning", 50),
          i32("anvid"), wide("namn", 50), wide("orgavd", 25), stamp("andringstid")},
         false,
         noOrder},
        {QStringLiteral("GetLoginEleverCDS"),
         QStringLiteral("GetLoginEleverDSP"),
         {param("LARARID")},
         studentPick,
         true,
         noOrder},
        {QStringLiteral("RedOrdlistaCDS"),
         QStringLiteral("RedOrdlistaDSP"),
         {param("OVNID")},
         wordRecord(),
         false,
         noOrder},
        {QStringLiteral("ElevLoggarCDS"),
         QStringLiteral("ElevResLoggarDSP"),
         {},
         resultLogHead() + resultLogTail() + FieldDefs{i32("pgmtyp"), i32("pgm"), wide("namn", 50)},
         false,
         noOrder},
        // The class overview: per own student one row for each trained week of the last
        // VECKOR (4, 8 or 12) weeks, or one row without `vecka` when none was trained; PGM 0
        // for all programs. The sums let the client compute shares exactly.
        {QStringLiteral("KlassOversiktCDS"),
         QStringLiteral("KlassOversiktDSP"),
         {param("VECKOR", 4), param("PGM", 0)},
         {i32("anvid"), wide("namn", 50), wide("orgavd", 25), stamp("senast"), i32("attgora"),
          stamp("vecka"), i32("ovningar"), i32("gjorda"), i32("antratt"), i32("tidsumma"),
          i32("tidantal")},
         true,
         noOrder},
        {QStringLiteral("FelstavadeCDS"),
         QStringLiteral("FelstavadeDSP"),
         {},
         FieldDefs{wide("namn", 50)} + misspelledList(),
         false,
         noOrder},
        {QStringLiteral("FellastaCDS"),
         QStringLiteral("FelZeSvarDSP"),
         {},
         FieldDefs{wide("namn", 50)} + misreadList(),
         false,
         noOrder},
        {QStringLiteral("MinaFellastaCDS"),
         QStringLiteral("MinaFellastaDSP"),
         {param("ELEVID"), param("PGMID", 0)},
         misreadList(),
         false,
         noOrder},
        {QStringLiteral("MinaFelstavadeCDS"),
         QStringLiteral("MinaFelstavadeDSP"),
         {param("ELEVID"), param("PGMID", 0)},
         misspelledList(),
         false,
         noOrder},
        {QStringLiteral("AdmLicLarareCDS"),
         QStringLiteral("AdmLicLarareDSP"),
         {param("LICENS")},
         {FieldDef::of(QStringLiteral("anvid"), FT::Int32, dataset::KeyField | dataset::ReadOnly),
          wide("namn", 50), wide("orgavd", 25), txt("epost", 100)},
         false,
         noOrder},
        {QStringLiteral("AdmElevInloggCDS"),
         QStringLiteral("AdmElevInloggDSP"),
         {param("LICENS")},
         {key("inloggningid"), i32("anvid"), txt("inloggid", 20), txt("loginguid", 40),
          txt("beskrivning", 50), wide("namn", 50), wide("namn_1", 50), i32("tillhorlarare")},
         false,
         noOrder},
        {QStringLiteral("AdmGetLicLarareCDS"),
         QStringLiteral("AdmGetLicLarareDSP"),
         {param("LICENS")},
         studentPick,
         false,
         noOrder},
        {QStringLiteral("OverlamnaCDS"),
         QStringLiteral("OverlamnaDSP"),
         {param("ELEVID")},
         {key("anvid"), i32("overordnadanv"), wide("namn", 30)},
         false,
         noOrder},
        {QStringLiteral("LjudIniCDS"),
         QStringLiteral("LjudIniDSP"),
         {param("KLIENTID"), param("USER")},
         {key("ljudiniid"), i32("clientident"), i32("usesynt"), i32("ttsvoice"), i32("ttshast"),
          i32("ttsvolym"), i32("ttsdigiprio")},
         false,
         noOrder},
        {QStringLiteral("OberPlatDefCDS"),
         QStringLiteral("OberPlatDefDSP"),
         {},
         FieldDefs{key("oberplatdefid")} + presentationSettings() +
             FieldDefs{u8("program"), i32("plattform")},
         true,
         noOrder},
        {QStringLiteral("OberPlatIniCDS"),
         QStringLiteral("OberPlatIniDSP"),
         {param("USER", kOwnUser)},
         FieldDefs{FieldDef::of(QStringLiteral("useriniid"), FT::Key,
                                dataset::ReadOnly | dataset::KeyField)} +
             presentationSettings() + FieldDefs{i32("anvid"), u8("program"), i32("plattform")},
         false,
         noOrder},
        {QStringLiteral("PlatBerDefCDS"),
         QStringLiteral("PlatBerDefDSP"),
         {},
         FieldDefs{key("platberdefid")} + fontSettings(),
         true,
         noOrder},
        {QStringLiteral("PlatBerIniCDS"),
         QStringLiteral("PlatBerIniDSP"),
         {},
         FieldDefs{key("platberiniid")} + fontSettings(),
         false,
         noOrder},
        {QStringLiteral("AttGoraCDS"),
         QStringLiteral("AttGoraDSP"),
         {},
         {i32("ordning"), i32("ovnid"), i32("program"), txt("rubrik", 55), i32("niva"),
          i32("anvid"), i32("zefeltyp1"), i32("zefeltyp2"), i32("zefeltyp3"), i32("zefeltyp4"),
          FieldDef::of(QStringLiteral("elevtodoid"), FT::Key,
                       dataset::ReadOnly | dataset::KeyField)},
         false,
         QStringLiteral("ordning")},
    };
    return all;
}

} // namespace

// Position of the first key field, or -1 when there is none, as in KlassOversiktCDS; callers have
// to handle that before indexing. The key need not come first: in AttGoraCDS elevtodoid is the
// last field, so the result there is 10.
int DatasetDef::keyIndex() const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].isKey())
            return i;
    }
    return -1;
}

// Sixteen names that become Bool columns through flags(). Adding, removing or moving one changes
// the field list of the misspelled, misread and answer datasets alike, and shifts the reading
// flags that follow it.
const QStringList &spellingErrorFlags()
{
    static const QStringList names{
        QStringLiteral("omkastning"),     QStringLiteral("forvaxling"),
        QStringLiteral("utelamning"),     QStringLiteral("tillagg"),
        QStringLiteral("slaktord"),       QStringLiteral("ovrigafeltyper"),
        QStringLiteral("dubbelteckning"), QStringLiteral("rdrtrnljudet"),
        QStringLiteral("ngljudet"),       QStringLiteral("oaaljudet"),
        QStringLiteral("xcsljudet"),      QStringLiteral("tjsjljudet"),
        QStringLiteral("jljudet"),        QStringLiteral("eaeljudet"),
        QStringLiteral("mregeln"),        QStringLiteral("nregeln")};
    return names;
}

// Six names placed after the spelling flags in the misread lists and in MinaZeSvarCDS, which ends
// up with 13 + 16 + 6 = 35 fields. Datasets of misspelled words leave them out.
const QStringList &readingOnlyErrorFlags()
{
    static const QStringList names{QStringLiteral("felbokstav"),   QStringLiteral("ordforstaelse"),
                                   QStringLiteral("felifras"),     QStringLiteral("felnonsens"),
                                   QStringLiteral("felutrakning"), QStringLiteral("minnesfel")};
    return names;
}

// The single owner of the definitions. It returns a reference, so pointers taken into the list
// remain valid as long as the list itself.
const QList<DatasetDef> &datasets()
{
    // Built on first use, which C++ makes once even when several threads arrive together. The name
    // lists build() needs are function statics as well, so the order in which source files are
    // initialised does not matter.
    static const QList<DatasetDef> all = build();
    return all;
}

// Compares the whole name with case: "minaanvuppgcds" finds nothing. An unknown name gives
// nullptr, so check the result before use.
const DatasetDef *findDataset(QStringView dataset)
{
    for (const DatasetDef &d : datasets()) {
        if (d.dataset == dataset)
            return &d;
    }
    return nullptr;
}

// The same search by provider name, the form the benchmark's URLs use: MinaAnvUppgDSP leads to the
// entry of MinaAnvUppgCDS. A dataset name passed here gives nullptr, as the two sets of names do
// not overlap.
const DatasetDef *findProvider(QStringView provider)
{
    for (const DatasetDef &d : datasets()) {
        if (d.provider == provider)
            return &d;
    }
    return nullptr;
}

} // namespace orvia::catalogue

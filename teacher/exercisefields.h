#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

// The exercise record's fields that the editor and the viewer both show.
namespace orvia::exercisefields {

// The word grid's columns 1 to 9.
inline const QStringList words{
    QStringLiteral("helord"),   QStringLiteral("od1_ratt"), QStringLiteral("od2_alt1"),
    QStringLiteral("od3_alt2"), QStringLiteral("od4_alt3"), QStringLiteral("od5"),
    QStringLiteral("od6"),      QStringLiteral("od7"),      QStringLiteral("od8")};

// The school stages: field and check box text.
inline const QList<QPair<const char *, const char *>> stages{
    {"stadgs13", "Grundskolan 1-3"},  {"stadgs46", "Grundskolan 4-6"},
    {"stadgs79", "Grundskolan 7-9"},  {"stadgyhf", "Gymnasiet Högsk."},
    {"stadgyyp", "Gymnasiet Yrkesp"}, {"stadgysarsk", "Gymnasiesärsk"},
    {"stadvuxutb", "Vuxenutbildning"}};

} // namespace orvia::exercisefields

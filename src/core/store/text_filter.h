#pragma once

#include <QString>

// The one comparison of every text filter (the report window, `waga report`,
// the API's filters and searches, the pickers and list windows): `filter`
// occurs in `text` regardless of case and of diacritics, so "slesin",
// "ŚLESIN" and "Ślesin" find one another. `filter_key` is the form both
// sides are compared in, for a filter turned once and matched many times.
QString filter_key(const QString &text);
bool text_filter_match(const QString &text, const QString &filter);

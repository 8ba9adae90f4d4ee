#pragma once
// A TAXSIM input row for the tests: a single filer of 1990 with the columns given.
#include <initializer_list>
#include <utility>

#include "calc/taxsim.h"

namespace quorvale::taxsim {

inline Row row(std::initializer_list<std::pair<Column, double>> values) {
    Row r;
    r[Year] = 1990;
    r[Mstat] = 1;
    for (const auto& [c, v] : values) r[c] = v;
    return r;
}

}  // namespace quorvale::taxsim

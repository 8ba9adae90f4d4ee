#pragma once
// A law figure with a value for each filing status.
#include "domain/tax_case.h"

namespace quorvale {

struct StatusFigures {
    double joint = 0;
    double single = 0;
    double separate = 0;
    double head = 0;
    // The status's value; 0 for a return without a status.
    constexpr double of(FilingStatus status) const {
        switch (status) {
            case FilingStatus::MarriedJointly:
                return joint;
            case FilingStatus::Single:
                return single;
            case FilingStatus::MarriedSeparately:
                return separate;
            case FilingStatus::HeadOfHousehold:
                return head;
            default:
                return 0;
        }
    }
};

}  // namespace quorvale

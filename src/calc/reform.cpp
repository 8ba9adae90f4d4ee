#include "calc/reform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace quorvale::reform {
namespace {

using Json = nlohmann::ordered_json;

enum class Kind { Amount, Rate };

// One number of the law: its key inside the parameter ("" for a parameter that is one number,
// "exemption.joint" one level down), its kind, and where the law holds it.
struct Field {
    const char* key;
    Kind kind;
    double& (*at)(Law&);
};

// A parameter: its name, a one-line description and its numbers. rates and bracketLimit are
// read by their own rules (fields empty).
struct Parameter {
    const char* name;
    const char* description;
    std::vector<Field> fields;
};

#define QV_FIELD(key, kind, member)                                 \
    Field {                                                         \
        key, Kind::kind, [](Law& l) -> double& { return l.member; } \
    }
#define QV_STATUSES(prefix, kind, member)                                                         \
    QV_FIELD(prefix "joint", kind, member.joint), QV_FIELD(prefix "single", kind, member.single), \
        QV_FIELD(prefix "separate", kind, member.separate),                                       \
        QV_FIELD(prefix "head", kind, member.head)

const std::vector<Parameter>& parameters() {
    static const std::vector<Parameter> kParameters = {
        {"exemptionAmount",
         "the amount of each exemption (line 19)",
         {QV_FIELD("", Amount, exemptionAmount)}},
        {"standardDeduction",
         "the standard deduction by filing status (line 18)",
         {QV_STATUSES("", Amount, standardDeduction)}},
        {"ageBlindAmount",
         "what each yes of the age and blindness questions adds to the standard deduction",
         {QV_FIELD("married", Amount, ageBlindAmount.married),
          QV_FIELD("unmarried", Amount, ageBlindAmount.unmarried)}},
        {"rates", "the rates, one per band, lowest first", {}},
        {"bracketLimit",
         "by filing status, the taxable incomes where the second and each later rate begin",
         {}},
        {"surtaxRate",
         "the surtax above surtaxStart that recaptures the lower rates and the "
         "exemptions (0: none)",
         {QV_FIELD("", Rate, surtaxRate)}},
        {"surtaxStart",
         "the taxable income where the surtax begins",
         {QV_STATUSES("", Amount, surtaxStart)}},
        {"surtaxBandRecapture",
         "the benefit of the lower rates the surtax takes back before the exemptions",
         {QV_STATUSES("", Amount, surtaxBandRecapture)}},
        {"medicalFloorRate",
         "medical expenses count above this fraction of AGI (line 9)",
         {QV_FIELD("", Rate, medicalFloorRate)}},
        {"miscFloorRate",
         "miscellaneous deductions count above this fraction of AGI (line 16)",
         {QV_FIELD("", Rate, miscFloorRate)}},
        {"passiveLossFraction",
         "the part of a passive loss that counts (line 4)",
         {QV_FIELD("", Rate, passiveLossFraction)}},
        {"personalInterestFraction",
         "the part of personal interest deducted (line 12)",
         {QV_FIELD("", Rate, personalInterestFraction)}},
        {"capitalLossLimit",
         "the most of a net capital loss that counts in a year (line 3)",
         {QV_FIELD("separate", Amount, capitalLossLimit.separate),
          QV_FIELD("other", Amount, capitalLossLimit.other)}},
        {"eitc",
         "earned income credit: rate x the smaller of earned income and the limit, at most the "
         "maximum, less phaseOutRate x the larger of AGI and earned income above phaseOutStart",
         {QV_FIELD("rate", Rate, eitc.rate), QV_FIELD("earnedLimit", Amount, eitc.earnedLimit),
          QV_FIELD("maximum", Amount, eitc.maximum),
          QV_FIELD("phaseOutStart", Amount, eitc.phaseOutStart),
          QV_FIELD("phaseOutRate", Rate, eitc.phaseOutRate)}},
        {"careCredit",
         "child and dependent care credit: expenses up to the limit at the maximum rate, one "
         "step lower for each phaseDownStep of AGI above phaseDownStart, not below the minimum",
         {QV_FIELD("oneDependentLimit", Amount, careCredit.oneDependentLimit),
          QV_FIELD("moreDependentsLimit", Amount, careCredit.moreDependentsLimit),
          QV_FIELD("maximumRate", Rate, careCredit.maximumRate),
          QV_FIELD("minimumRate", Rate, careCredit.minimumRate),
          QV_FIELD("rateStep", Rate, careCredit.rateStep),
          QV_FIELD("phaseDownStart", Amount, careCredit.phaseDownStart),
          QV_FIELD("phaseDownStep", Amount, careCredit.phaseDownStep)}},
        {"socialSecurityBase",
         "social security benefits are taxable as far as other income and half the benefits "
         "exceed this base",
         {QV_STATUSES("", Amount, socialSecurityBase)}},
        {"payrollTax",
         "social security and hospital insurance: employee and employer rates on wages up to "
         "the bases; self-employment tax on selfEmploymentFactor x earnings",
         {QV_FIELD("socialSecurityRate", Rate, payrollTax.socialSecurityRate),
          QV_FIELD("hospitalInsuranceRate", Rate, payrollTax.hospitalInsuranceRate),
          QV_FIELD("socialSecurityWageBase", Amount, payrollTax.socialSecurityWageBase),
          QV_FIELD("hospitalInsuranceWageBase", Amount, payrollTax.hospitalInsuranceWageBase),
          QV_FIELD("selfEmploymentFactor", Rate, payrollTax.selfEmploymentFactor),
          QV_FIELD("selfEmploymentFloor", Amount, payrollTax.selfEmploymentFloor)}},
        {"minimumTax",
         "alternative minimum tax: rate x the income above the exemption, the exemption less "
         "phaseOutRate x the income above phaseOutStart",
         {QV_FIELD("rate", Rate, minimumTax.rate),
          QV_STATUSES("exemption.", Amount, minimumTax.exemption),
          QV_STATUSES("phaseOutStart.", Amount, minimumTax.phaseOutStart),
          QV_FIELD("phaseOutRate", Rate, minimumTax.phaseOutRate),
          QV_FIELD("medicalFloorRate", Rate, minimumTax.medicalFloorRate)}},
    };
    return kParameters;
}

#undef QV_STATUSES
#undef QV_FIELD

constexpr std::array<const char*, 4> kStatusKeys = {"joint", "single", "separate", "head"};

std::array<double, kMaxRates - 1>& limitsOf(Law& l, std::size_t status) {
    switch (status) {
        case 0:
            return l.bracketLimit.joint;
        case 1:
            return l.bracketLimit.single;
        case 2:
            return l.bracketLimit.separate;
        default:
            return l.bracketLimit.head;
    }
}

std::string number(double x) {
    // The shortest form that reads back the same.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return std::string(buffer, end);
}

// A whole amount written as a whole number, anything else as the shortest decimal.
Json jsonNumber(double x) {
    if (std::floor(x) == x && std::fabs(x) < 9e15) return Json(static_cast<long long>(x));
    return Json(x);
}

std::string list(const double* v, std::size_t n) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? ", " : "") + number(v[i]);
    return s + "]";
}

// A refusal naming the parameter.
struct Refused {
    std::string parameter;
    std::string problem;
};

double numberOf(const Json& v, const std::string& name, Kind kind) {
    if (!v.is_number()) throw Refused{name, name + ": a number is needed, not " + v.dump()};
    const double x = v.get<double>();
    if (!std::isfinite(x)) throw Refused{name, name + ": the number is too large"};
    if (kind == Kind::Rate && !(x >= 0 && x <= 1))
        throw Refused{name, name + ": " + v.dump() + " is not a rate from 0 to 1"};
    if (kind == Kind::Amount && x < 0)
        throw Refused{name, name + ": " + v.dump() + " is a negative amount"};
    if (kind == Kind::Amount && x > 1e11)
        throw Refused{name, name + ": " + v.dump() + " is beyond 100,000,000,000"};
    return x;
}

// The value of a parameter as given: plain, or {"value": v, "description": ...}.
const Json& valueOf(const Json& given) {
    if (given.is_object() && given.contains("value")) return given["value"];
    return given;
}

// The numbers of one object parameter (fields keyed, some one level down).
void readFields(const Parameter& p, const Json& v, Law& law) {
    const std::string name = p.name;
    if (p.fields.size() == 1 && *p.fields[0].key == 0) {
        p.fields[0].at(law) = numberOf(v, name, p.fields[0].kind);
        return;
    }
    if (!v.is_object()) throw Refused{name, name + ": an object is needed, not " + v.dump()};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string key = it.key();
        bool known = false;
        for (const Field& f : p.fields) {
            const std::string fk = f.key;
            const auto dot = fk.find('.');
            if (dot == std::string::npos) {
                if (fk != key) continue;
                known = true;
                f.at(law) = numberOf(it.value(), name + "." + key, f.kind);
            } else if (fk.substr(0, dot) == key) {
                known = true;
                if (!it.value().is_object())
                    throw Refused{
                        name + "." + key,
                        name + "." + key + ": an object is needed, not " + it.value().dump()};
            }
        }
        if (!known) throw Refused{name + "." + key, name + "." + key + ": unknown name"};
        // The objects one level down.
        if (!it.value().is_object()) continue;
        for (auto in = it.value().begin(); in != it.value().end(); ++in) {
            const std::string full = key + "." + in.key();
            bool found = false;
            for (const Field& f : p.fields)
                if (full == f.key) {
                    found = true;
                    f.at(law) = numberOf(in.value(), name + "." + full, f.kind);
                }
            if (!found) throw Refused{name + "." + full, name + "." + full + ": unknown name"};
        }
    }
}

void readRates(const Json& v, Law& law) {
    if (!v.is_array() || v.empty() || v.size() > kMaxRates)
        throw Refused{"rates", "rates: a list of 1 to " + std::to_string(kMaxRates) +
                                   " rates is needed, not " + v.dump()};
    law.rates = {};
    for (std::size_t i = 0; i < v.size(); ++i) law.rates[i] = numberOf(v[i], "rates", Kind::Rate);
    law.rateCount = v.size();
}

void readLimits(const Json* v, const Law& base, Law& law) {
    const std::string name = "bracketLimit";
    if (v && !v->is_object())
        throw Refused{name, name + ": an object by filing status is needed, not " + v->dump()};
    if (v)
        for (auto it = v->begin(); it != v->end(); ++it)
            if (std::find_if(kStatusKeys.begin(), kStatusKeys.end(),
                             [&](const char* k) { return it.key() == k; }) == kStatusKeys.end())
                throw Refused{name + "." + it.key(), name + "." + it.key() + ": unknown name"};
    const std::size_t need = law.rateCount - 1;
    for (std::size_t s = 0; s < 4; ++s) {
        const std::string full = name + "." + kStatusKeys[s];
        auto& limits = limitsOf(law, s);
        if (!v || !v->contains(kStatusKeys[s])) {
            if (law.rateCount != base.rateCount)
                throw Refused{full, full + ": " + std::to_string(need) + " limits are needed for " +
                                        std::to_string(law.rateCount) + " rates"};
            continue;
        }
        const Json& given = (*v)[kStatusKeys[s]];
        if (!given.is_array() || given.size() != need)
            throw Refused{full, full + ": a list of " + std::to_string(need) +
                                    " amounts is needed (one fewer than the rates), not " +
                                    given.dump()};
        limits = {};
        for (std::size_t i = 0; i < need; ++i) {
            limits[i] = numberOf(given[i], full, Kind::Amount);
            if (i > 0 && limits[i] < limits[i - 1])
                throw Refused{full, full + ": the limits must rise, lowest first"};
        }
    }
}

bool sameBands(const Law& a, const Law& b, std::size_t status) {
    if (a.rateCount != b.rateCount) return false;
    for (std::size_t i = 0; i < a.rateCount; ++i)
        if (a.rates[i] != b.rates[i]) return false;
    Law& ma = const_cast<Law&>(a);
    Law& mb = const_cast<Law&>(b);
    return limitsOf(ma, status) == limitsOf(mb, status);
}

// The benefit of the lower rates over the bands of `status`: the sum over the lower bands of
// (top rate - band rate) x band width.
double bandBenefit(const Law& l, std::size_t status) {
    Law& m = const_cast<Law&>(l);
    const auto& limits = limitsOf(m, status);
    const double top = law::topRate(l);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < l.rateCount; ++i) {
        const double lower = i == 0 ? 0 : limits[i - 1];
        sum += (top - l.rates[i]) * (limits[i] - lower);
    }
    return law::cents(sum);
}

double& recaptureOf(Law& l, std::size_t status) {
    switch (status) {
        case 0:
            return l.surtaxBandRecapture.joint;
        case 1:
            return l.surtaxBandRecapture.single;
        case 2:
            return l.surtaxBandRecapture.separate;
        default:
            return l.surtaxBandRecapture.head;
    }
}
double& surtaxStartOf(Law& l, std::size_t status) {
    switch (status) {
        case 0:
            return l.surtaxStart.joint;
        case 1:
            return l.surtaxStart.single;
        case 2:
            return l.surtaxStart.separate;
        default:
            return l.surtaxStart.head;
    }
}

}  // namespace

std::string lawJson(const Law& law) {
    Law l = law;
    Json out = Json::object();
    for (const Parameter& p : parameters()) {
        Json value;
        if (std::string_view(p.name) == "rates") {
            value = Json::array();
            for (std::size_t i = 0; i < l.rateCount; ++i) value.push_back(jsonNumber(l.rates[i]));
        } else if (std::string_view(p.name) == "bracketLimit") {
            value = Json::object();
            for (std::size_t s = 0; s < 4; ++s) {
                Json limits = Json::array();
                for (std::size_t i = 0; i + 1 < l.rateCount; ++i)
                    limits.push_back(jsonNumber(limitsOf(l, s)[i]));
                value[kStatusKeys[s]] = limits;
            }
        } else if (p.fields.size() == 1 && *p.fields[0].key == 0) {
            value = jsonNumber(p.fields[0].at(l));
        } else {
            value = Json::object();
            for (const Field& f : p.fields) {
                const std::string key = f.key;
                const auto dot = key.find('.');
                if (dot == std::string::npos)
                    value[key] = jsonNumber(f.at(l));
                else
                    value[key.substr(0, dot)][key.substr(dot + 1)] = jsonNumber(f.at(l));
            }
        }
        out[p.name] = Json{{"description", p.description}, {"value", value}};
    }
    return out.dump(2) + "\n";
}

Parsed parseReform(std::string_view text, const Law& base) {
    Parsed result;
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        result.problem = std::string("the reform is not JSON: ") + e.what();
        return result;
    }
    if (!doc.is_object()) {
        result.problem = "the reform must be a JSON object of parameter names";
        return result;
    }
    try {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const auto& ps = parameters();
            if (std::none_of(ps.begin(), ps.end(),
                             [&](const Parameter& p) { return it.key() == p.name; }))
                throw Refused{it.key(), it.key() + ": unknown name"};
        }
        Law law = base;
        for (const Parameter& p : parameters()) {
            const std::string_view name = p.name;
            if (name == "bracketLimit") {
                const Json* given = doc.contains(p.name) ? &valueOf(doc[p.name]) : nullptr;
                readLimits(given, base, law);
                continue;
            }
            if (!doc.contains(p.name)) continue;
            const Json& v = valueOf(doc[p.name]);
            if (name == "rates")
                readRates(v, law);
            else
                readFields(p, v, law);
        }
        // The recapture of the lower rates follows the bands unless the reform gives it.
        const bool recaptureGiven = doc.contains("surtaxBandRecapture");
        for (std::size_t s = 0; s < 4; ++s) {
            if (recaptureGiven) break;
            // A separate return takes back the joint return's band benefit.
            const std::size_t from = s == 2 ? 0 : s;
            if (sameBands(law, base, s) && sameBands(law, base, from)) continue;
            const double before = recaptureOf(law, s);
            recaptureOf(law, s) = bandBenefit(law, from);
            if (recaptureOf(law, s) != before)
                result.changes.push_back(std::string("surtaxBandRecapture.") + kStatusKeys[s] +
                                         ": " + number(before) + " -> " +
                                         number(recaptureOf(law, s)) + " (recomputed)");
        }
        if (law.surtaxRate > 0)
            for (std::size_t s = 0; s < 4; ++s)
                if (law.rateCount > 1 &&
                    surtaxStartOf(law, s) < limitsOf(law, s)[law.rateCount - 2]) {
                    const std::string full = std::string("surtaxStart.") + kStatusKeys[s];
                    throw Refused{full, full +
                                            ": the surtax cannot start below the top "
                                            "rate's limit"};
                }
        if (!(law.careCredit.phaseDownStep > 0))
            throw Refused{"careCredit.phaseDownStep", "careCredit.phaseDownStep: must be above 0"};

        // What changed, value by value.
        Law b = base;
        std::vector<std::string> changes;
        if (law.rateCount != b.rateCount ||
            !std::equal(law.rates.begin(), law.rates.begin() + law.rateCount, b.rates.begin()))
            changes.push_back("rates: " + list(b.rates.data(), b.rateCount) + " -> " +
                              list(law.rates.data(), law.rateCount));
        for (std::size_t s = 0; s < 4; ++s) {
            const auto& was = limitsOf(b, s);
            const auto& now = limitsOf(law, s);
            if (law.rateCount != b.rateCount || was != now)
                changes.push_back(std::string("bracketLimit.") + kStatusKeys[s] + ": " +
                                  list(was.data(), b.rateCount - 1) + " -> " +
                                  list(now.data(), law.rateCount - 1));
        }
        for (const Parameter& p : parameters())
            for (const Field& f : p.fields) {
                const double was = f.at(b), now = f.at(law);
                if (was == now) continue;
                const std::string key = f.key;
                const std::string full = std::string(p.name) + (key.empty() ? "" : "." + key);
                if (std::string_view(p.name) == "surtaxBandRecapture" && !recaptureGiven)
                    continue;  // listed as recomputed
                changes.push_back(full + ": " + number(was) + " -> " + number(now));
            }
        changes.insert(changes.end(), result.changes.begin(), result.changes.end());
        result.changes = std::move(changes);
        result.law = law;
    } catch (const Refused& r) {
        result.parameter = r.parameter;
        result.problem = r.problem;
        result.changes.clear();
    } catch (const Json::exception& e) {
        result.problem = std::string("the reform cannot be read: ") + e.what();
    }
    return result;
}

std::unique_ptr<const EngineLaw> engineLawOf(const Law& law) {
    auto e = std::make_unique<EngineLaw>();
    e->texts = lawTextsOf(law);
    e->taxLaw = taxLawOf(law, e->texts);
    return e;
}

}  // namespace quorvale::reform

// TDB - TT for the time scales: the leading terms of the periodic series
// at the geocentre and their sum. The one part of the time scales in
// floating point: its result is promised to microseconds, not to the bit.
// A change to the series' terms or their count goes here.
#ifndef DATETIME_DETAIL_SCALES_SERIES_HPP
#define DATETIME_DETAIL_SCALES_SERIES_HPP

// g++ and clang++ give the C library's sin, which std::sin(double) is,
// without <cmath>, whose 8,600 lines would be a sixth of what every file
// that includes the time scales compiles.
#if !defined(__GNUC__)
#include <cmath>
#endif

namespace datetime_detail {
namespace scale {

inline double sine(double x) {
#if defined(__GNUC__)
    return __builtin_sin(x);
#else
    return std::sin(x);
#endif
}

// The leading terms of TDB - TT at the geocentre (Fairhead and Bretagnon
// 1990): amplitude in seconds, frequency in radians per Julian millennium,
// phase in radians; those of `tdb_t` are multiplied by the time. Sixteen
// and two terms leave the full series' value within 3.5 microseconds from
// 1600 to 2200.
struct tdb_term {
    double amplitude;
    double frequency;
    double phase;
};

// One definition for every translation unit, as common_constants has it.
template <class Unused = void>
struct series_constants {
    static constexpr tdb_term tdb_terms[] = {
        {1656.674564e-6, 6283.075849991, 6.240054195}, {22.417471e-6, 5753.384884897, 4.296977442},
        {13.839792e-6, 12566.151699983, 6.196904410},  {4.770086e-6, 529.690965095, 0.444401603},
        {4.676740e-6, 6069.776754553, 4.021195093},    {2.256707e-6, 213.299095438, 5.543113262},
        {1.694205e-6, -3.523118349, 5.025132748},      {1.554905e-6, 77713.771467920, 5.198467090},
        {1.276839e-6, 7860.419392439, 5.988822341},    {1.193379e-6, 5223.693919802, 3.649823730},
        {1.115322e-6, 3930.209696220, 1.422745069},    {0.794185e-6, 11506.769769794, 2.322313077},
        {0.447061e-6, 26.298319800, 3.615796498},      {0.435206e-6, -398.149003408, 4.349338347},
        {0.600309e-6, 1577.343542448, 2.678271909},    {0.496817e-6, 6208.294251424, 5.696701824},
    };
    static constexpr tdb_term tdb_t_terms[] = {
        {102.156724e-6, 6283.075849991, 4.249032005},
        {1.706807e-6, 12566.151699983, 4.205904248},
    };
};
#if __cplusplus < 201703L
template <class Unused>
constexpr tdb_term series_constants<Unused>::tdb_terms[];
template <class Unused>
constexpr tdb_term series_constants<Unused>::tdb_t_terms[];
#endif

// TDB - TT in seconds at Julian date jd (TT or TDB: the series changes by
// 3e-10 s in the 2 ms between them).
inline double tdb_minus_tt(double jd) {
    const double t = (jd - 2451545.0) / 365250.0;  // Julian millennia since J2000
    double sum = 0;
    for (const tdb_term& term : series_constants<>::tdb_terms) {
        // cppcheck-suppress useStlAlgorithm
        sum += term.amplitude * sine(term.frequency * t + term.phase);
    }
    double slow = 0;
    for (const tdb_term& term : series_constants<>::tdb_t_terms) {
        // cppcheck-suppress useStlAlgorithm
        slow += term.amplitude * sine(term.frequency * t + term.phase);
    }
    return sum + t * slow;
}

}  // namespace scale
}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SCALES_SERIES_HPP

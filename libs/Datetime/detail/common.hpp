// What every part of Datetime shares: whether exceptions are on (without
// them a throwing point writes its message and aborts), C++14 constexpr
// where there is C++14, a floor division, and the text of a value without a
// date.
// The macros stand outside the include guard, so that they are there
// whenever this header is included, whatever was undefined in between.
#ifndef DATETIME_DETAIL_EXCEPTIONS
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#define DATETIME_DETAIL_EXCEPTIONS 1
#define DATETIME_DETAIL_THROW(error) throw error
#else
#define DATETIME_DETAIL_EXCEPTIONS 0
#define DATETIME_DETAIL_THROW(error) ::datetime_detail::abort_with(error)
#endif
#endif
#ifndef DATETIME_DETAIL_CONSTEXPR14
#if __cplusplus >= 201402L
#define DATETIME_DETAIL_CONSTEXPR14 constexpr
#else
#define DATETIME_DETAIL_CONSTEXPR14 inline
#endif
#endif
// What adds doubles in order (opaque below) is constexpr where a constant
// evaluation can be told from a run: always without -ffast-math, whose asm
// C++14 does not allow there, and under it where the compiler tells (g++ 9
// and clang++ 9 on, in every standard), the asm then left to the run.
#ifndef DATETIME_DETAIL_CONSTEXPR_SUMS
#if defined(__has_builtin)
#if __has_builtin(__builtin_is_constant_evaluated)
#define DATETIME_DETAIL_CONSTANT_EVALUATED 1
#endif
#endif
#if !defined(DATETIME_DETAIL_CONSTANT_EVALUATED) && defined(__GNUC__) && !defined(__clang__)
#if __GNUC__ >= 9
#define DATETIME_DETAIL_CONSTANT_EVALUATED 1
#endif
#endif
#if !defined(__FAST_MATH__) || !defined(__GNUC__) || defined(DATETIME_DETAIL_CONSTANT_EVALUATED)
#define DATETIME_DETAIL_CONSTEXPR_SUMS DATETIME_DETAIL_CONSTEXPR14
#else
#define DATETIME_DETAIL_CONSTEXPR_SUMS inline
#endif
#endif

// Every translation unit that reads or writes a text compiles what these
// mark. OUT_OF_LINE: a slow path, or a loop over many limbs, compiled once
// rather than into each caller, and optimised as the rest, since long
// fractions are timed too. RARE: a path no timing depends on (a text that
// does not read), also optimised for size.
#ifndef DATETIME_DETAIL_RARE
#if defined(__GNUC__)
#define DATETIME_DETAIL_OUT_OF_LINE __attribute__((noinline))
#define DATETIME_DETAIL_RARE __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define DATETIME_DETAIL_OUT_OF_LINE __declspec(noinline)
#define DATETIME_DETAIL_RARE __declspec(noinline)
#else
#define DATETIME_DETAIL_OUT_OF_LINE
#define DATETIME_DETAIL_RARE
#endif
#endif

#ifndef DATETIME_DETAIL_COMMON_HPP
#define DATETIME_DETAIL_COMMON_HPP

#include <cstdint>
#include <cstdlib>
#include <exception>
#if !DATETIME_DETAIL_EXCEPTIONS
#include <cstdio>
#endif

namespace datetime_detail {

#if !DATETIME_DETAIL_EXCEPTIONS
// Without exceptions a throwing point ends the program, and says why first:
// the message the exception would have carried goes to stderr.
[[noreturn]] inline void abort_with(const std::exception& error) {
    std::fputs(error.what(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}
#endif

// Floor of a / b for b > 0, for every a; the built-in division truncates
// toward zero.
DATETIME_DETAIL_CONSTEXPR14 std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

// v, as a value the optimiser cannot see into. Under -ffast-math the
// compiler may reassociate a sum of doubles differently at each place it is
// inlined; passing each partial sum through here keeps the order written,
// so that the same fields give the same bits everywhere, as without it.
// A constant evaluation reassociates nothing, so it takes v as it is.
#if defined(__FAST_MATH__) && defined(__GNUC__)
inline double opaque_at_run_time(double v) {
#if defined(__x86_64__) || defined(__SSE2_MATH__)
    __asm__("" : "+x"(v));
#else
    __asm__("" : "+m"(v));
#endif
    return v;
}

DATETIME_DETAIL_CONSTEXPR_SUMS double opaque(double v) {
#if defined(DATETIME_DETAIL_CONSTANT_EVALUATED)
    return __builtin_is_constant_evaluated() ? v : opaque_at_run_time(v);
#else
    return opaque_at_run_time(v);
#endif
}
#else
DATETIME_DETAIL_CONSTEXPR14 double opaque(double v) { return v; }
#endif

// A decimal digit, for characters and for the int a source gives (-1 at its
// end).
DATETIME_DETAIL_CONSTEXPR14 bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Arrays that inline functions use are static members of a class template,
// so that every translation unit shares one definition, as it shares the
// functions; a const array at namespace scope would be one per unit. Each
// header holds its own in the same way.
template <class Unused = void>
struct common_constants {
    // What a value without a calendar date (a NaN, an infinity, 2^52 days
    // or more) prints: plainly not a date, rejected by every reader, which
    // names it in its message.
    static constexpr char no_date[] = "not-a-date";
};
#if __cplusplus < 201703L
template <class Unused>
constexpr char common_constants<Unused>::no_date[];
#endif

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_COMMON_HPP

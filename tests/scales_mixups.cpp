// Must not compile for MIXUP 1 and up: each is a mistake between time
// scales that the types turn away. MIXUP 0, the same calls made right,
// compiles, so that a refusal is the mistake's and not the file's.
#include <Datetime/scales.hpp>

int main() {
    const Datetime utc(2024, 10, 10, 12, 57, 34);
    const tai_datetime tai = to_tai(utc);
    // cppcheck-suppress unreadVariable
    const tt_datetime tt = to_tt(tai);
    // cppcheck-suppress unreadVariable
    const ut1_datetime ut1 = to_ut1(utc, 0.1);
#if MIXUP == 0
    const bool right = utc_string(tai, 0).size() == 20 && to_tai(tt) == tai && tai + std::chrono::seconds(1) > tai &&
                       to_tt(tai) == tt && gmst(ut1, tt) > 0 && gps_week(to_gps(tai), 3).week > 0 &&
                       tai.datetime() > utc && earth_rotation_angle(ut1) > 0;
    return right ? 0 : 1;
#elif MIXUP == 1  // UTC where the text wants TAI: 37 s early
    return static_cast<int>(utc_string(utc, 0).size());
#elif MIXUP == 2  // the offset applied twice
    return to_tai(to_tai(utc)) == tai ? 0 : 1;
#elif MIXUP == 3  // the sum of two instants
    return (tai + tai).julian_date() > 0 ? 0 : 1;
#elif MIXUP == 4  // instants of two scales compared
    return tai == tt ? 0 : 1;
#elif MIXUP == 5  // TT where the rotation wants UT1
    return gmst(tt, tt) > 0 ? 0 : 1;
#elif MIXUP == 6  // TAI where the week wants GPS time
    return static_cast<int>(gps_week(tai, 3).week);
#elif MIXUP == 7  // a scale taken for UTC without a word
    const Datetime back = tai;
    return back > utc ? 0 : 1;
#elif MIXUP == 8  // UTC taken for a scale without a word
    const tai_datetime in = utc;
    return in == tai ? 0 : 1;
#elif MIXUP == 9  // UTC where the rotation wants UT1
    return earth_rotation_angle(utc) > 0 ? 0 : 1;
#endif
}

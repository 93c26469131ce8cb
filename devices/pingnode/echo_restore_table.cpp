/*
 * The rows join without gaps: each row's first value is the previous row's first value plus its
 * count times its step. For example 0 + 4975 × 2 = 9950, and the last row ends at 322000 + 4105 ×
 * 19 = 399995 cells.
 */
#include "devices/pingnode/echo_restore_table.h"

namespace s_core::s_devices::s_ktrb_network {

const s_sounder::s_restore_echodata_row echo_restore_table[echo_restore_rows] = {
    {0, 4975, 2, 0},       {9950, 800, 3, 0},     {12350, 750, 4, 0},    {15350, 750, 5, 0},
    {19100, 767, 6, 0},    {23700, 829, 7, 0},    {29500, 887, 8, 0},    {36600, 989, 9, 0},
    {45500, 1110, 10, 0},  {56600, 1246, 11, 0},  {70300, 1416, 12, 0},  {87300, 1631, 13, 0},
    {108500, 1879, 14, 0}, {134800, 2187, 15, 0}, {167600, 2537, 16, 0}, {208200, 2977, 17, 0},
    {258800, 3511, 18, 0}, {322000, 4105, 19, 0},
};

} // namespace s_core::s_devices::s_ktrb_network

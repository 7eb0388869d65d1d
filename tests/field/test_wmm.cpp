// The World Magnetic Model against the values published with it; the decimal year; the
// coordinate parser; the poles and the dates outside the model's years.
#include <QTest>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "field/coordinates.h"
#include "field/decimalyear.h"
#include "field/wmm.h"

namespace {

// One published test point: date (decimal year), height above the WGS84 ellipsoid (km),
// geodetic latitude and longitude (degrees), then D, I (degrees), H, X, Y, Z, F (nT),
// and the yearly changes dD, dI (degrees a year), dH, dX, dY, dZ, dF (nT a year).
struct Published {
    double year, heightKm, latitude, longitude;
    double d, i, h, x, y, z, f;
    double dDot, iDot, hDot, xDot, yDot, zDot, fDot;
};

// All 100 points of WMM2025_TestValues.txt, the test values of the WMM2025 release by
// NOAA NCEI and BGS (public domain). D, I and the components as that file prints them
// (angles to 0.01 degree, components to 1e-6 nT); the yearly changes as the NCEI
// geomagnetism team's WMM2025_FINAL_TEST_VALUES.txt prints them for the same points
// (0.01 degree and 0.1 nT a year). Both copies agree on every point, angle and, to
// their rounding, component.
constexpr Published kTestValues[] = {
    {2025.0, 28, 89, -121, -99.77, 88.47, 1504.298146, -255.388723, -1482.460628, 56194.288771, 56214.419888, 2.49, -0.01, 10.3, 62.7, -21.2, 18.1, 18.3},
    {2025.0, 48, 80, -96, -29.91, 87.77, 2164.285547, 1875.982280, -1079.269389, 55623.044051, 55665.134163, 1.25, -0.06, 55.5, 71.6, 13.2, -12.1, -10.0},
    {2025.0, 54, 82, 87, 54.89, 87.68, 2302.427342, 1324.336929, 1883.428620, 56740.772059, 56787.466800, 0.88, 0.04, -34.2, -48.7, -7.5, 41.1, 39.7},
    {2025.0, 65, 43, 93, 0.50, 64.10, 24300.764692, 24299.852822, 210.517066, 50037.923998, 55626.621348, -0.02, 0.03, -3.9, -3.9, -8.4, 60.4, 52.6},
    {2025.0, 51, -33, 109, -5.49, -67.50, 21838.046477, 21737.778822, -2090.274098, -52710.003920, 57054.752538, 0.07, 0.03, 29.8, 32.2, 23.7, -3.3, 14.5},
    {2025.0, 39, -59, -8, -15.75, -58.55, 14918.115796, 14358.095523, -4049.107540, -24389.086374, 28589.818346, 0.01, 0.06, -0.9, -0.1, 3.0, 55.0, -47.4},
    {2025.0, 3, -50, -103, 27.96, -54.89, 22106.041373, 19526.532799, 10362.990980, -31437.562789, 38431.724126, -0.03, 0.02, -42.1, -31.4, -30.7, 89.0, -97.0},
    {2025.0, 94, -29, -110, 15.74, -38.25, 24181.990098, 23275.471080, 6559.046509, -19063.605287, 30792.688931, -0.01, 0.03, -42.5, -39.6, -16.0, 52.0, -65.5},
    {2025.0, 66, 14, 143, -0.19, 12.82, 35003.635649, 35003.441364, -116.624818, 7966.315182, 35898.700342, -0.06, -0.00, 10.8, 10.7, -33.7, -0.0, 10.6},
    {2025.0, 18, 0, 21, 1.29, -26.06, 29282.246275, 29274.811882, 659.800118, -14316.722540, 32594.761714, 0.03, 0.08, -8.8, -9.1, 15.4, 54.6, -31.8},
    {2025.5, 6, -36, -137, 20.28, -52.11, 25353.230658, 23781.930678, 8786.698927, -32577.518648, 41280.516301, 0.03, 0.01, -34.5, -36.2, -1.4, 61.0, -69.3},
    {2025.5, 63, 26, 81, 0.51, 41.07, 34803.980117, 34802.613433, 308.431881, 30332.056989, 46166.554053, 0.02, 0.02, 20.3, 20.2, 11.4, 41.1, 42.4},
    {2025.5, 69, 38, -144, 12.93, 56.97, 23096.337032, 22510.804524, 5167.636206, 35525.990264, 42373.774537, -0.11, -0.01, -34.0, -23.6, -49.0, -62.1, -70.6},
    {2025.5, 50, -70, -133, 57.21, -71.94, 16656.709403, 9021.847823, 14001.865232, -51084.838301, 53731.803175, -0.04, 0.05, 8.6, 13.7, 1.4, 111.7, -103.5},
    {2025.5, 8, -52, -75, 14.91, -49.63, 20005.506364, 19331.857134, 5147.774727, -23532.664273, 30886.996822, -0.10, -0.03, -58.5, -47.7, -48.3, 44.8, -72.0},
    {2025.5, 8, -66, 17, -33.14, -59.55, 18154.870136, 15201.438652, -9925.501123, -30881.123197, 35822.382382, -0.11, 0.04, 10.1, -11.1, -35.5, 34.6, -24.7},
    {2025.5, 22, -37, 140, 9.28, -68.62, 21688.847590, 21404.761773, 3498.897430, -55397.587760, 59492.006517, 0.03, 0.00, 0.4, -1.4, 10.8, 10.7, -9.8},
    {2025.5, 40, -12, -129, 10.76, -15.46, 29105.866326, 28594.451238, 5432.201489, -8052.525092, 30199.248583, -0.01, 0.03, -39.2, -37.6, -12.1, 27.5, -45.1},
    {2025.5, 44, 33, -118, 11.10, 57.89, 23678.743422, 23235.835850, 4558.379362, 37727.715752, 44542.826874, -0.08, -0.02, -41.7, -34.9, -38.7, -98.6, -105.7},
    {2025.5, 50, -81, -67, 28.13, -67.61, 18292.842720, 16132.682326, 8623.494405, -44412.283868, 48032.062762, -0.10, 0.02, -12.9, 3.6, -34.0, 75.0, -74.2},
    {2026.0, 74, -57, 3, -22.51, -58.65, 14362.206593, 13268.119649, -5498.179626, -23576.062921, 27606.226129, -0.04, 0.08, 12.9, 8.3, -13.7, 55.0, -40.2},
    {2026.0, 46, -24, -122, 14.01, -34.17, 26638.500090, 25846.118652, 6448.863284, -18080.399376, 32194.883578, 0.00, 0.02, -40.5, -39.3, -9.7, 41.0, -56.6},
    {2026.0, 69, 23, 63, 1.17, 35.92, 34565.858527, 34558.605297, 708.078839, 25043.405885, 42684.549360, 0.01, 0.01, 23.9, 23.7, 8.5, 27.1, 35.2},
    {2026.0, 33, -3, -147, 9.71, -2.12, 30957.666082, 30514.086409, 5221.840663, -1146.978999, 30978.906535, -0.01, 0.04, -36.4, -35.3, -9.4, 21.3, -37.1},
    {2026.0, 47, -72, -22, -6.32, -61.16, 18392.516222, 18280.800055, -2024.105320, -33397.486160, 38127.112857, -0.05, 0.02, -15.9, -17.5, -13.6, 52.8, -54.0},
    {2026.0, 62, -14, 99, -1.43, -44.70, 33448.275663, 33437.828630, -835.919473, -33100.922253, 47058.030120, 0.06, 0.07, 38.8, 39.6, 34.9, 45.4, -4.4},
    {2026.0, 83, 86, -46, -30.61, 86.84, 3000.255301, 2582.099403, -1527.839829, 54279.308437, 54362.163830, 1.22, -0.00, 3.3, 35.4, 53.4, 15.6, 15.7},
    {2026.0, 82, -64, 87, -81.74, -75.40, 13974.248411, 2007.074870, -13829.362571, -53663.514288, 55453.154865, -0.19, -0.03, -23.1, -48.5, 16.3, -24.6, 18.0},
    {2026.0, 34, -19, 43, -14.98, -52.33, 20212.448819, 19525.694050, -5224.017527, -26182.862330, 33076.961273, -0.14, 0.02, 51.0, 36.9, -59.4, -44.0, 66.0},
    {2026.0, 56, -81, 40, -59.77, -68.45, 17877.818542, 9000.536024, -15446.900890, -45267.890393, 48670.301997, -0.15, 0.02, -1.3, -40.2, -21.9, 42.8, -40.3},
    {2026.5, 14, 0, 80, -3.10, -17.15, 39489.089663, 39431.415992, -2133.456168, -12188.838466, 41327.424134, 0.06, 0.02, 33.6, 35.7, 37.0, 5.6, 30.5},
    {2026.5, 12, -82, -68, 29.79, -68.07, 18497.480257, 16052.819558, 9190.416754, -45940.146795, 49524.275496, -0.10, 0.02, -11.1, 7.2, -34.9, 76.8, -75.4},
    {2026.5, 44, -46, -42, -11.36, -54.39, 14140.316272, 13863.176808, -2785.834358, -19744.304022, 24285.511845, 0.04, -0.12, -63.3, -60.1, 21.9, 1.6, -38.2},
    {2026.5, 43, 17, 52, 1.19, 23.95, 36002.676553, 35994.907968, 747.876551, 15990.895993, 39394.180708, -0.01, 0.02, 20.4, 20.5, -6.4, 21.5, 27.3},
    {2026.5, 64, 10, 78, -1.53, 7.53, 39441.702532, 39427.724480, -1049.971869, 5214.811025, 39784.948821, 0.03, 0.02, 27.8, 28.4, 20.8, 18.5, 30.0},
    {2026.5, 12, 33, -145, 11.96, 52.51, 24672.289649, 24136.839639, 5112.225422, 32162.934508, 40536.110231, -0.09, 0.00, -41.0, -32.4, -45.0, -53.0, -67.0},
    {2026.5, 12, -79, 115, -137.58, -77.37, 13023.480845, -9613.650418, -8785.714482, -58104.306533, 59545.961164, -0.24, 0.01, 7.5, -42.6, 35.5, 37.0, -34.5},
    {2026.5, 14, -33, -114, 18.12, -44.10, 24613.183584, 23393.133584, 7653.110952, -23854.293436, 34275.882505, -0.00, 0.02, -42.8, -40.6, -13.4, 60.6, -72.9},
    {2026.5, 19, 29, 66, 2.24, 46.04, 32749.959268, 32725.000691, 1278.343380, 33958.454002, 47177.711160, 0.02, 0.01, 23.7, 23.3, 11.3, 37.8, 43.6},
    {2026.5, 86, -11, 167, 10.24, -31.60, 33105.255278, 32578.377044, 5882.794932, -20368.224196, 38869.300019, 0.01, -0.03, -16.7, -17.8, 4.7, -10.4, -8.7},
    {2027.0, 37, -66, -5, -17.22, -59.04, 17159.836500, 16390.771268, -5079.626554, -28608.243575, 33360.029814, -0.04, 0.04, -2.1, -5.9, -11.9, 48.7, -42.8},
    {2027.0, 67, 72, -115, 13.73, 84.84, 5026.868699, 4883.287833, 1192.857435, 55689.615237, 55916.032175, -0.32, -0.07, 66.6, 71.3, -11.1, -50.9, -44.7},
    {2027.0, 44, 22, 174, 6.46, 31.89, 28867.487799, 28683.972510, 3249.857362, 17961.198575, 33999.066253, -0.02, -0.00, 2.8, 4.2, -11.9, 1.6, 3.3},
    {2027.0, 54, 54, 178, 0.63, 65.46, 20617.099795, 20615.871559, 225.041793, 45149.631876, 49634.202547, -0.17, 0.01, -3.9, -3.2, -61.5, 18.4, 15.1},
    {2027.0, 57, -43, 50, -48.27, -63.13, 16833.417225, 11203.748204, -12563.437494, -33221.366617, 37242.759503, -0.17, -0.03, 12.3, -28.1, -41.6, -72.3, 70.1},
    {2027.0, 44, -43, -111, 24.31, -52.57, 22462.470699, 20471.522067, 9245.505620, -29347.556906, 36957.295441, -0.01, 0.02, -40.1, -35.5, -18.7, 78.6, -86.7},
    {2027.0, 12, -63, 178, 57.87, -79.14, 11720.691727, 6233.774935, 9925.455386, -61075.730989, 62190.188377, 0.15, 0.04, 27.4, -11.7, 39.7, 69.3, -62.9},
    {2027.0, 38, 27, -169, 8.48, 42.66, 26106.758229, 25821.061601, 3851.701313, 24058.365347, 35501.658671, -0.06, 0.01, -19.1, -15.0, -29.3, -6.6, -18.5},
    {2027.0, 61, 59, -77, -16.48, 78.68, 10884.812802, 10437.775689, -3087.391846, 54397.713552, 55476.034370, 0.23, -0.07, 59.7, 69.6, 25.1, -67.6, -54.6},
    {2027.0, 67, -47, -32, -13.52, -57.98, 12805.786103, 12450.832543, -2994.148743, -20475.298079, 24150.072239, 0.12, -0.08, -52.5, -45.0, 37.4, 22.6, -47.0},
    {2027.5, 8, 62, 53, 19.39, 76.67, 12997.751893, 12260.425578, 4315.497527, 54849.810218, 56368.814385, 0.10, 0.03, -12.9, -19.7, 17.0, 74.0, 69.0},
    {2027.5, 77, -68, -7, -16.19, -59.82, 17262.817301, 16578.099495, -4813.676173, -29680.383821, 34335.550744, -0.05, 0.03, -5.1, -9.0, -12.6, 47.7, -43.8},
    {2027.5, 98, -5, 159, 7.79, -23.22, 33857.496691, 33544.960996, 4589.735713, -14525.780052, 36841.937629, -0.01, -0.04, -11.8, -11.2, -4.9, -20.2, -2.8},
    {2027.5, 34, -29, -107, 15.64, -37.45, 24446.053109, 23540.396213, 6592.363667, -18723.097084, 30792.269761, -0.02, 0.03, -44.3, -40.7, -18.9, 54.6, -68.4},
    {2027.5, 60, 27, 65, 1.85, 42.83, 33079.422542, 33062.159421, 1068.555172, 30667.425573, 45108.083389, 0.02, 0.01, 23.4, 23.1, 10.4, 33.6, 40.0},
    {2027.5, 73, -72, 95, -102.64, -76.49, 13306.747292, -2912.418045, -12984.118939, -55399.217725, 56974.931751, -0.24, -0.01, -8.4, -51.5, 20.2, 6.2, -8.0},
    {2027.5, 96, -46, -85, 17.93, -47.37, 19914.457641, 18947.658009, 6129.590452, -21631.434316, 29402.458634, -0.09, -0.01, -53.2, -40.9, -46.6, 53.7, -75.6},
    {2027.5, 0, -13, -59, -17.49, -15.26, 22401.493010, 21365.849306, -6732.560620, -6112.313520, 23220.406233, -0.17, -0.39, -68.9, -86.1, -44.1, -143.2, -28.7},
    {2027.5, 16, 66, -178, 0.37, 75.67, 13821.614337, 13821.326215, 89.244328, 54092.646409, 55830.559897, -0.33, 0.00, -1.3, -0.8, -79.0, 6.9, 6.4},
    {2027.5, 72, -87, 38, -65.44, -70.97, 16661.696834, 6926.051596, -15153.941754, -48295.635435, 51088.947370, -0.15, 0.02, 0.5, -39.0, -18.4, 56.8, -53.5},
    {2028.0, 49, 20, 167, 5.10, 26.82, 30251.262453, 30131.436134, 2689.876669, 15295.611788, 33898.298187, -0.02, -0.01, 9.5, 10.4, -9.9, -2.7, 7.2},
    {2028.0, 71, 5, -13, -6.47, -17.66, 28323.200567, 28142.647915, -3192.970202, -9017.928693, 29724.177504, 0.17, -0.07, -18.1, -8.7, 83.8, -34.4, -6.9},
    {2028.0, 95, 14, 65, -0.51, 17.44, 36933.940251, 36932.466767, -329.910612, 11601.180703, 38713.089985, 0.01, 0.01, 29.0, 29.1, 7.4, 17.5, 32.9},
    {2028.0, 86, -85, -79, 41.09, -70.25, 16867.459172, 12713.115116, 11085.480728, -46988.258092, 49924.018042, -0.12, 0.02, -3.4, 21.0, -29.3, 73.0, -69.9},
    {2028.0, 30, -36, -64, -4.65, -40.08, 17398.651081, 17341.333537, -1411.102609, -14639.967305, 22738.551012, -0.16, -0.15, -69.7, -73.5, -43.4, -20.7, -40.0},
    {2028.0, 75, 79, 125, -18.59, 87.42, 2582.332595, 2447.595900, -823.235047, 57308.751756, 57366.902212, -0.91, 0.02, -21.2, -33.2, -32.1, 39.1, 38.1},
    {2028.0, 21, 6, -32, -14.34, -8.70, 28453.070088, 27567.094260, -7045.034525, -4352.046687, 28783.980055, 0.18, -0.31, -29.0, -6.3, 92.8, -153.9, -5.4},
    {2028.0, 1, -76, -75, 29.87, -65.23, 19597.635210, 16993.742946, 9761.147808, -42479.847250, 46782.525885, -0.09, 0.02, -22.9, -5.1, -36.9, 81.0, -83.1},
    {2028.0, 45, -46, -41, -11.68, -54.96, 13897.562372, 13609.973828, -2812.623735, -19816.196211, 24203.798713, 0.05, -0.12, -62.7, -59.0, 24.2, 3.2, -38.6},
    {2028.0, 11, -22, -21, -23.24, -57.67, 13528.270036, 12430.606447, -5337.987778, -21373.837958, 25295.356080, 0.18, -0.20, -92.6, -68.7, 74.7, -16.0, -36.0},
    {2028.5, 28, 54, -120, 15.43, 73.74, 15286.094495, 14735.145798, 4066.959949, 52393.678137, 54578.037650, -0.15, -0.05, 20.8, 30.5, -32.4, -111.4, -101.2},
    {2028.5, 68, -58, 156, 41.57, -81.52, 9282.943032, 6944.959164, 6159.591995, -62264.415929, 62952.605366, 0.22, 0.01, 11.3, -15.0, 33.9, 35.8, -33.8},
    {2028.5, 39, -65, -88, 29.45, -60.20, 20609.270068, 17946.905687, 10131.662696, -35982.872979, 41466.964689, -0.08, 0.01, -36.7, -18.5, -41.9, 85.1, -92.1},
    {2028.5, 27, -23, 81, -13.27, -58.58, 25625.329284, 24940.672257, -5883.907569, -41948.733657, 49156.421313, 0.13, -0.01, 18.6, 31.4, 52.0, -43.6, 46.9},
    {2028.5, 11, 34, 0, 1.57, 46.77, 29089.194286, 29078.234597, 798.434048, 30945.577813, 42471.284539, 0.11, 0.01, 15.4, 13.8, 56.9, 27.7, 30.7},
    {2028.5, 72, -62, 65, -67.87, -68.50, 17434.847799, 6567.891205, -16150.440331, -44267.327811, 47576.992646, -0.18, -0.02, -7.9, -52.8, -13.0, -30.8, 25.7},
    {2028.5, 55, 86, 70, 67.64, 87.57, 2370.361097, 901.741754, 2192.139033, 55926.154052, 55976.363930, 1.34, 0.01, -13.2, -56.3, 8.9, 32.4, 31.8},
    {2028.5, 59, 32, 163, 0.15, 43.10, 28217.204381, 28217.104175, 75.200106, 26405.862611, 38645.571587, -0.04, 0.01, 13.0, 13.1, -21.3, 16.9, 21.1},
    {2028.5, 65, 48, 148, -9.55, 61.79, 23693.546804, 23365.167010, -3931.047029, 44177.553125, 50130.233993, -0.04, 0.02, 4.5, 1.7, -17.3, 44.3, 41.2},
    {2028.5, 95, 30, 28, 4.56, 44.27, 29786.406936, 29692.133298, 2367.965026, 29039.808439, 41599.765773, 0.03, 0.04, 8.3, 6.9, 18.4, 44.4, 37.0},
    {2029.0, 95, -60, -59, 8.58, -55.17, 18095.598879, 17893.018948, 2700.105868, -26011.845842, 31687.013474, -0.05, -0.04, -49.7, -46.6, -24.1, 37.2, -58.9},
    {2029.0, 95, -70, 42, -55.06, -64.54, 18202.660480, 10426.249753, -14920.796381, -38237.047006, 42348.655378, -0.16, 0.01, 3.6, -39.0, -31.7, 14.4, -11.4},
    {2029.0, 50, 87, -154, -73.48, 89.07, 906.920459, 257.877420, -869.484879, 55992.308183, 55999.652503, 1.56, -0.06, 62.9, 41.6, -53.3, 13.4, 14.4},
    {2029.0, 58, 32, 19, 4.11, 46.03, 29434.989012, 29359.395781, 2108.188210, 30508.465542, 42393.219362, 0.06, 0.03, 10.6, 8.5, 29.7, 41.2, 37.0},
    {2029.0, 57, 34, -13, -1.89, 45.74, 28257.277809, 28241.863242, -933.225495, 28997.458189, 40488.595068, 0.15, -0.03, 21.2, 23.7, 75.3, -5.4, 10.9},
    {2029.0, 38, -76, 49, -64.28, -67.36, 18412.640681, 7991.121323, -16588.167977, -44151.303941, 47836.837024, -0.16, 0.01, -0.0, -46.4, -22.3, 27.1, -25.1},
    {2029.0, 49, -50, -179, 32.11, -71.33, 18080.593790, 15315.042731, 9610.272521, -53522.651338, 56494.088877, 0.11, 0.01, -5.1, -22.9, 26.9, 54.0, -52.8},
    {2029.0, 90, -55, -171, 38.65, -72.79, 16416.538468, 12821.507915, 10252.398258, -52995.143972, 55479.618058, 0.12, 0.02, 2.6, -18.9, 27.9, 70.3, -66.4},
    {2029.0, 41, 42, -19, -4.13, 56.44, 24503.475397, 24439.977735, -1762.893879, 36929.897501, 44319.720622, 0.18, -0.03, 24.7, 30.2, 75.4, -10.8, 4.6},
    {2029.0, 19, 46, -22, -5.65, 60.89, 22632.016516, 22522.142232, -2227.393290, 40651.688191, 46527.066578, 0.20, -0.03, 25.4, 32.9, 74.8, -12.4, 1.6},
    {2029.5, 31, 13, -132, 9.04, 31.41, 28145.022897, 27795.620707, 4421.061344, 17187.983590, 32978.312476, -0.04, 0.03, -57.6, -53.9, -28.0, -17.7, -58.4},
    {2029.5, 93, -2, 158, 7.09, -17.84, 34067.301020, 33806.520595, 4207.156292, -10964.647547, 35788.329028, -0.01, -0.04, -8.1, -7.3, -6.9, -22.6, -0.8},
    {2029.5, 51, -76, 40, -56.34, -66.22, 18517.441118, 10263.650094, -15412.758102, -42018.541264, 45917.898858, -0.15, 0.02, 0.1, -39.9, -26.8, 30.9, -28.2},
    {2029.5, 64, 22, -132, 10.23, 43.76, 26014.780783, 25601.266218, 4619.955329, 24914.378368, 36020.758857, -0.06, 0.01, -55.6, -50.1, -35.5, -44.4, -70.9},
    {2029.5, 26, -65, 55, -63.48, -65.71, 18695.741849, 8347.198524, -16728.868464, -41431.528035, 45454.397791, -0.18, -0.01, 1.4, -51.7, -27.4, -12.8, 12.2},
    {2029.5, 66, -21, 32, -14.63, -56.68, 16100.322907, 15578.335534, -4066.430831, -24494.877642, 29312.444941, -0.20, 0.08, 37.7, 22.4, -63.5, 14.2, 8.9},
    {2029.5, 18, 9, -172, 9.24, 15.85, 30922.514410, 30520.999126, 4966.941695, 8779.472279, 32144.689001, -0.00, 0.02, -17.1, -16.9, -2.8, 4.8, -15.2},
    {2029.5, 63, 88, 26, 36.52, 87.37, 2539.900024, 2041.140972, 1511.567287, 55286.620082, 55344.931586, 1.38, 0.00, -1.0, -37.1, 48.4, 25.1, 25.0},
    {2029.5, 33, 17, 5, 0.89, 13.77, 34026.126581, 34021.976056, 531.446418, 8341.137769, 35033.582023, 0.08, 0.03, 3.1, 2.4, 46.7, 17.8, 7.2},
    {2029.5, 77, -18, 138, 4.45, -47.55, 31847.600506, 31751.497580, 2472.257962, -34817.395113, 47186.021876, -0.04, 0.01, 0.9, 2.5, -20.2, 14.3, -9.9},
};

// The twelve points of the WMM2025 technical report's test table
// (WMM2025_TEST_VALUES.txt, components rounded to 0.1 nT), in the same columns.
// Longitude 240 checks a longitude given past 180.
constexpr Published kReportTable[] = {
    {2025.0, 0, 80, 0, 1.28, 83.21, 6523.2, 6521.6, 145.9, 54791.5, 55178.5, 0.52, 0.01, -7.0, -8.3, 59.5, 31.1, 30.1},
    {2025.0, 0, 0, 120, -0.16, -14.93, 39677.9, 39677.8, -109.6, -10580.2, 41064.3, -0.03, 0.11, 9.6, 9.5, -23.1, 79.4, -11.2},
    {2025.0, 0, -80, 240, 68.78, -72.00, 16898.1, 6117.5, 15751.9, -52022.5, 54698.2, -0.12, 0.03, 4.0, 33.3, -8.6, 95.5, -89.6},
    {2025.0, 100, 80, 0, 0.85, 83.26, 6216.7, 6216.0, 92.4, 52598.8, 52964.9, 0.52, 0.01, -6.9, -7.7, 56.5, 28.7, 27.6},
    {2025.0, 100, 0, 120, -0.15, -15.08, 37688.7, 37688.6, -96.2, -10152.1, 39032.1, -0.03, 0.11, 9.2, 9.2, -21.0, 72.9, -10.0},
    {2025.0, 100, -80, 240, 68.21, -72.19, 15917.1, 5907.6, 14780.3, -49540.7, 52035.0, -0.11, 0.03, 3.9, 30.6, -8.0, 89.2, -83.8},
    {2027.5, 0, 80, 0, 2.59, 83.24, 6507.5, 6500.8, 294.5, 54869.4, 55253.9, 0.53, 0.01, -5.6, -8.3, 59.5, 31.1, 30.3},
    {2027.5, 0, 0, 120, -0.24, -14.65, 39702.0, 39701.6, -167.4, -10381.8, 41036.9, -0.03, 0.11, 9.6, 9.5, -23.1, 79.4, -10.7},
    {2027.5, 0, -80, 240, 68.49, -71.92, 16908.3, 6200.7, 15730.3, -51783.7, 54474.2, -0.12, 0.04, 4.2, 33.3, -8.6, 95.5, -89.5},
    {2027.5, 100, 80, 0, 2.16, 83.29, 6201.1, 6196.7, 233.8, 52670.5, 53034.3, 0.52, 0.01, -5.6, -7.7, 56.5, 28.7, 27.8},
    {2027.5, 100, 0, 120, -0.23, -14.81, 37711.8, 37711.5, -148.7, -9969.8, 39007.4, -0.03, 0.11, 9.3, 9.2, -21.0, 72.9, -9.7},
    {2027.5, 100, -80, 240, 67.93, -72.10, 15927.0, 5984.0, 14760.1, -49317.7, 51825.7, -0.11, 0.03, 4.0, 30.6, -8.0, 89.2, -83.7},
};

}  // namespace

Q_DECLARE_METATYPE(Published)
Q_DECLARE_METATYPE(field::CoordinateKind)

// |actual - expected| <= tolerance, saying both when not.
#define VERIFY_NEAR(actual, expected, tolerance)                                                             \
    QVERIFY2(std::fabs((actual) - (expected)) <= (tolerance),                                                \
             qPrintable(QStringLiteral("%1 = %2, expected %3 within %4")                                     \
                            .arg(QStringLiteral(#actual))                                                    \
                            .arg(actual, 0, 'f', 6)                                                          \
                            .arg(expected, 0, 'f', 6)                                                        \
                            .arg(tolerance)))

class TestWmm : public QObject {
    Q_OBJECT
private slots:
    void publishedValues_data();
    void publishedValues();
    void coefficientTable();
    void poles_data();
    void poles();
    void outsideTheYears_data();
    void outsideTheYears();
    void decimalYear_data();
    void decimalYear();
    void impossibleDates_data();
    void impossibleDates();
    void coordinates_data();
    void coordinates();
    void coordinateErrors_data();
    void coordinateErrors();
    void decimals_data();
    void decimals();
};

void TestWmm::publishedValues_data()
{
    QTest::addColumn<Published>("p");
    int row = 0;
    for (const Published& p : kTestValues) {
        QTest::addRow("TestValues %d: %.1f, %g km, %g, %g", ++row, p.year, p.heightKm, p.latitude, p.longitude) << p;
    }
    row = 0;
    for (const Published& p : kReportTable) {
        QTest::addRow("report table %d: %.1f, %g km, %g, %g", ++row, p.year, p.heightKm, p.latitude, p.longitude)
            << p;
    }
}

void TestWmm::publishedValues()
{
    QFETCH(Published, p);
    const field::FieldElements e = field::magneticField(p.latitude, p.longitude, p.heightKm, p.year);
    QVERIFY(e.declination.has_value());
    VERIFY_NEAR(*e.declination, p.d, 0.01);
    VERIFY_NEAR(e.inclination, p.i, 0.01);
    VERIFY_NEAR(e.north, p.x, 0.1);
    VERIFY_NEAR(e.east, p.y, 0.1);
    VERIFY_NEAR(e.down, p.z, 0.1);
    VERIFY_NEAR(e.horizontal, p.h, 0.1);
    VERIFY_NEAR(e.total, p.f, 0.1);

    // The yearly changes are printed to 0.01 degree and 0.1 nT: within that step.
    QVERIFY(e.declinationPerYear.has_value());
    VERIFY_NEAR(*e.declinationPerYear, p.dDot, 0.01);
    VERIFY_NEAR(e.inclinationPerYear, p.iDot, 0.01);
    VERIFY_NEAR(e.horizontalPerYear, p.hDot, 0.1);
    VERIFY_NEAR(e.northPerYear, p.xDot, 0.1);
    VERIFY_NEAR(e.eastPerYear, p.yDot, 0.1);
    VERIFY_NEAR(e.downPerYear, p.zDot, 0.1);
    VERIFY_NEAR(e.totalPerYear, p.fDot, 0.1);

    QVERIFY(!e.outsideValidity);
    QVERIFY(e.warning.empty());
}

void TestWmm::coefficientTable()
{
    const field::MagneticModel& model = field::wmm2025();
    QVERIFY(model.name == "WMM-2025");
    QVERIFY(model.releaseDate == "11/13/2024");
    QCOMPARE(model.epoch, 2025.0);
    QCOMPARE(model.validUntil, 2030.0);
    QCOMPARE(model.degree, 12);
    // Every (n, m) of degree 1..12 once, in the file's order; order 0 has no h.
    QCOMPARE(model.coefficients.size(), size_t(90));
    size_t k = 0;
    for (int n = 1; n <= 12; ++n) {
        for (int m = 0; m <= n; ++m, ++k) {
            const field::GaussCoefficient& c = model.coefficients[k];
            QCOMPARE(c.n, n);
            QCOMPARE(c.m, m);
            if (m == 0) QVERIFY(c.h == 0 && c.hDot == 0);
        }
    }
    // First and last rows as WMM.COF prints them.
    const field::GaussCoefficient& first = model.coefficients.front();
    QVERIFY(first.g == -29351.8 && first.h == 0.0 && first.gDot == 12.0 && first.hDot == 0.0);
    const field::GaussCoefficient& last = model.coefficients.back();
    QVERIFY(last.g == -0.7 && last.h == 0.2 && last.gDot == -0.1 && last.hDot == -0.1);
}

void TestWmm::poles_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("heightKm");
    QTest::addColumn<double>("year");
    QTest::newRow("north, sea level") << 90.0 << 0.0 << 0.0 << 2025.0;
    QTest::newRow("north, 100 km, 2029") << 90.0 << -121.0 << 100.0 << 2029.5;
    QTest::newRow("south, sea level") << -90.0 << 0.0 << 0.0 << 2025.0;
    QTest::newRow("south, 30 km, 2027") << -90.0 << 138.0 << 30.0 << 2027.25;
}

void TestWmm::poles()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, heightKm);
    QFETCH(double, year);
    const field::FieldElements e = field::magneticField(latitude, longitude, heightKm, year);
    QVERIFY(!e.declination.has_value());
    QVERIFY(!e.declinationPerYear.has_value());
    for (double v : {e.north, e.east, e.down, e.horizontal, e.total, e.inclination, e.northPerYear,
                     e.eastPerYear, e.downPerYear})
        QVERIFY(std::isfinite(v));
    QVERIFY(e.horizontal > 0);

    // The components join those of a point 0.1 m off the pole on the same meridian.
    const double off = latitude > 0 ? 90 - 1e-6 : -90 + 1e-6;
    const field::FieldElements near = field::magneticField(off, longitude, heightKm, year);
    QVERIFY(near.declination.has_value());
    VERIFY_NEAR(e.north, near.north, 0.01);
    VERIFY_NEAR(e.east, near.east, 0.01);
    VERIFY_NEAR(e.down, near.down, 0.01);

    // At the pole the meridian only names the direction called north: another one
    // turns X and Y by the difference of longitude, and leaves H and Z as they are.
    const double turn = 57.0;
    const field::FieldElements other = field::magneticField(latitude, longitude + turn, heightKm, year);
    VERIFY_NEAR(other.horizontal, e.horizontal, 1e-6);
    VERIFY_NEAR(other.down, e.down, 1e-6);
    const double angle = std::atan2(e.east, e.north) * 180 / std::numbers::pi;
    const double otherAngle = std::atan2(other.east, other.north) * 180 / std::numbers::pi;
    // Worked out on the pole's tangent plane: with the horizontal field at angle beta
    // from longitude 0 in the equatorial plane, atan2(Y, X) is 180 - beta + longitude at
    // the north pole and beta - longitude at the south pole.
    const double expected = std::remainder(angle + (latitude > 0 ? turn : -turn), 360.0);
    VERIFY_NEAR(std::remainder(otherAngle - expected, 360.0), 0.0, 1e-6);
}

void TestWmm::outsideTheYears_data()
{
    QTest::addColumn<double>("year");
    QTest::addColumn<bool>("outside");
    QTest::newRow("1 January 2025") << 2025.0 << false;
    QTest::newRow("mid 2027") << 2027.5 << false;
    QTest::newRow("end of 2029") << 2029.999 << false;
    QTest::newRow("2030.0, the last day of the model") << 2030.0 << false;
    QTest::newRow("late in 2024") << 2024.99 << true;
    QTest::newRow("2020") << 2020.0 << true;
    QTest::newRow("early 2030") << 2030.01 << true;
    QTest::newRow("2035") << 2035.0 << true;
}

void TestWmm::outsideTheYears()
{
    QFETCH(double, year);
    QFETCH(bool, outside);
    const double latitude = 52.52, longitude = 13.41, height = 0.05;
    const field::FieldElements e = field::magneticField(latitude, longitude, height, year);
    QCOMPARE(e.outsideValidity, outside);
    QCOMPARE(std::string(e.warning), outside ? std::string("the model is valid 2025–2029; expect larger errors")
                                             : std::string());

    // Still computed, by carrying the yearly change on from the epoch.
    const field::FieldElements epoch = field::magneticField(latitude, longitude, height, 2025.0);
    const double years = year - 2025.0;
    VERIFY_NEAR(e.north, epoch.north + years * epoch.northPerYear, 1e-6);
    VERIFY_NEAR(e.east, epoch.east + years * epoch.eastPerYear, 1e-6);
    VERIFY_NEAR(e.down, epoch.down + years * epoch.downPerYear, 1e-6);
    QVERIFY(e.declination.has_value());
}

void TestWmm::decimalYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("expected");
    QTest::newRow("1 January") << 2025 << 1 << 1 << 2025.0;
    QTest::newRow("1 January of a leap year") << 2024 << 1 << 1 << 2024.0;
    QTest::newRow("2 January") << 2025 << 1 << 2 << 2025 + 1 / 365.0;
    QTest::newRow("1 March, common year") << 2025 << 3 << 1 << 2025 + 59 / 365.0;
    QTest::newRow("29 February, leap year") << 2024 << 2 << 29 << 2024 + 59 / 366.0;
    QTest::newRow("1 March, leap year") << 2024 << 3 << 1 << 2024 + 60 / 366.0;
    QTest::newRow("2 July, leap year") << 2024 << 7 << 2 << 2024 + 183 / 366.0;
    QTest::newRow("2 July, common year") << 2025 << 7 << 2 << 2025 + 182 / 365.0;
    QTest::newRow("31 December, common year") << 2025 << 12 << 31 << 2025 + 364 / 365.0;
    QTest::newRow("31 December, leap year") << 2028 << 12 << 31 << 2028 + 365 / 366.0;
    QTest::newRow("2000 is a leap year") << 2000 << 12 << 31 << 2000 + 365 / 366.0;
    QTest::newRow("2100 is not") << 2100 << 12 << 31 << 2100 + 364 / 365.0;
}

void TestWmm::decimalYear()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(double, expected);
    const std::optional<double> actual = field::decimalYear(year, month, day);
    QVERIFY(actual.has_value());
    VERIFY_NEAR(*actual, expected, 1e-12);
}

void TestWmm::impossibleDates_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("29 February of a common year") << 2025 << 2 << 29;
    QTest::newRow("29 February 2100") << 2100 << 2 << 29;
    QTest::newRow("31 April") << 2025 << 4 << 31;
    QTest::newRow("month 13") << 2025 << 13 << 1;
    QTest::newRow("month 0") << 2025 << 0 << 10;
    QTest::newRow("day 0") << 2025 << 1 << 0;
    QTest::newRow("32 January") << 2025 << 1 << 32;
}

void TestWmm::impossibleDates()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QVERIFY(!field::decimalYear(year, month, day).has_value());
}

void TestWmm::coordinates_data()
{
    using field::CoordinateKind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<CoordinateKind>("kind");
    QTest::addColumn<double>("expected");
    const CoordinateKind lat = CoordinateKind::Latitude;
    const CoordinateKind lon = CoordinateKind::Longitude;
    const double berlinLat = 52 + 31.2 / 60;  // 52.52
    const double berlinLon = 13 + 24.6 / 60;  // 13.41
    QTest::newRow("decimal") << "52.52" << lat << 52.52;
    QTest::newRow("decimal, negative") << "-13.41" << lon << -13.41;
    QTest::newRow("decimal, plus sign") << "+8.5" << lon << 8.5;
    QTest::newRow("decimal, typographic minus") << "\u221213.41" << lon << -13.41;
    QTest::newRow("decimal with spaces around") << "  52.52 " << lat << 52.52;
    QTest::newRow("whole degrees") << "52" << lat << 52.0;
    QTest::newRow("decimal with letter") << "52.52N" << lat << 52.52;
    QTest::newRow("minutes, N") << "52 31.2 N" << lat << berlinLat;
    QTest::newRow("minutes, E") << "13 24.6 E" << lon << berlinLon;
    QTest::newRow("minutes, W") << "13 24.6 W" << lon << -berlinLon;
    QTest::newRow("minutes, s lower case") << "52 31.2 s" << lat << -berlinLat;
    QTest::newRow("letter first") << "N 52 31.2" << lat << berlinLat;
    QTest::newRow("letter first, no space") << "W13 24.6" << lon << -berlinLon;
    QTest::newRow("marks") << "52°31.2'N" << lat << berlinLat;
    QTest::newRow("marks, seconds") << "52°31'12\"N" << lat << berlinLat;
    QTest::newRow("seconds without marks") << "52 31 12 N" << lat << berlinLat;
    QTest::newRow("typographic marks") << "33° 52′ 10″ S" << lat << -(33 + 52 / 60.0 + 10 / 3600.0);
    QTest::newRow("ordinal for degree, phone quote") << "151º12.5’E" << lon << 151 + 12.5 / 60;
    QTest::newRow("two quotes for seconds") << "0 0 36'' E" << lon << 0.01;
    QTest::newRow("degree mark only") << "45°" << lat << 45.0;
    QTest::newRow("negative with minutes") << "-52 30" << lat << -52.5;
    QTest::newRow("north pole") << "90" << lat << 90.0;
    QTest::newRow("south pole") << "90 S" << lat << -90.0;
    QTest::newRow("longitude past 180") << "359.5" << lon << 359.5;
    QTest::newRow("longitude -360") << "-360" << lon << -360.0;
    QTest::newRow("nought") << "0" << lon << 0.0;
}

void TestWmm::coordinates()
{
    QFETCH(QString, text);
    QFETCH(field::CoordinateKind, kind);
    QFETCH(double, expected);
    const field::ParsedCoordinate parsed = field::parseCoordinate(text.toStdString(), kind);
    QVERIFY2(parsed, parsed.error.c_str());
    QVERIFY(parsed.error.empty());
    VERIFY_NEAR(*parsed.degrees, expected, 1e-12);
}

void TestWmm::coordinateErrors_data()
{
    using field::CoordinateKind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<CoordinateKind>("kind");
    QTest::addColumn<QString>("error");
    const CoordinateKind lat = CoordinateKind::Latitude;
    const CoordinateKind lon = CoordinateKind::Longitude;
    QTest::newRow("empty") << "" << lat << "no latitude given";
    QTest::newRow("spaces") << "   " << lon << "no longitude given";
    QTest::newRow("a word") << "abc" << lat << "\"abc\" is no latitude";
    QTest::newRow("nan") << "nan" << lon << "\"nan\" is no longitude";
    QTest::newRow("inf") << "inf" << lat << "\"inf\" is no latitude";
    QTest::newRow("exponent") << "1e5" << lon << "\"1e5\" is no longitude";
    QTest::newRow("decimal comma") << "52,52" << lat << "\"52,52\" is no latitude";
    QTest::newRow("letter alone") << "N" << lat << "\"N\" is no latitude";
    QTest::newRow("sign alone") << "-" << lat << "\"-\" is no latitude";
    QTest::newRow("two coordinates") << "52 N 13 E" << lat << "E and W belong to a longitude";
    QTest::newRow("four numbers") << "1 2 3 4" << lat << "\"1 2 3 4\" is no latitude";
    QTest::newRow("mark in the wrong place") << "52'31°" << lat << "\"52'31°\" is no latitude";
    QTest::newRow("latitude past 90") << "90.5" << lat << "a latitude lies between -90 and 90 degrees";
    QTest::newRow("latitude past -90") << "-91" << lat << "a latitude lies between -90 and 90 degrees";
    QTest::newRow("latitude 95 N in minutes") << "90 30 N" << lat << "a latitude lies between -90 and 90 degrees";
    QTest::newRow("longitude past 360") << "360.5" << lon << "a longitude lies between -360 and 360 degrees";
    QTest::newRow("longitude past -360") << "400 W" << lon << "a longitude lies between -360 and 360 degrees";
    QTest::newRow("60 minutes") << "52 60 N" << lat << "minutes must be less than 60";
    QTest::newRow("60 seconds") << "52 30 60 N" << lat << "seconds must be less than 60";
    QTest::newRow("E for a latitude") << "13 24.6 E" << lat << "E and W belong to a longitude";
    QTest::newRow("N for a longitude") << "52 31.2 N" << lon << "N and S belong to a latitude";
    QTest::newRow("sign and letter") << "-52 31.2 N" << lat << "give a sign or a hemisphere letter, not both";
    QTest::newRow("decimals before minutes") << "52.5 30 N" << lat << "only the last number may have decimals";
}

void TestWmm::coordinateErrors()
{
    QFETCH(QString, text);
    QFETCH(field::CoordinateKind, kind);
    QFETCH(QString, error);
    const field::ParsedCoordinate parsed = field::parseCoordinate(text.toStdString(), kind);
    QVERIFY2(!parsed, qPrintable(QStringLiteral("read as %1").arg(parsed.degrees.value_or(0))));
    QVERIFY(!parsed.degrees.has_value());
    QVERIFY2(QString::fromStdString(parsed.error).contains(error), parsed.error.c_str());
}

void TestWmm::decimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("whole") << "12" << true << 12.0;
    QTest::newRow("negative fraction, spaces") << " -0.5 " << true << -0.5;
    QTest::newRow("plus, trailing point") << "+3." << true << 3.0;
    QTest::newRow("leading point") << ".25" << true << 0.25;
    QTest::newRow("year") << "2026.5" << true << 2026.5;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "high" << false << 0.0;
    QTest::newRow("exponent") << "1e3" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("two signs") << "--1" << false << 0.0;
    QTest::newRow("unit") << "3 km" << false << 0.0;
}

void TestWmm::decimals()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const std::optional<double> value = field::parseDecimal(text.toStdString());
    QCOMPARE(value.has_value(), valid);
    if (valid) QCOMPARE(*value, expected);
}

QTEST_GUILESS_MAIN(TestWmm)
#include "test_wmm.moc"

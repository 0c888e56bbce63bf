/*
 * Compares curves by their x positions only. xsOf lists the x's in point order, and expectXs first
 * asserts that the counts match.
 */
#pragma once

#include "clut/CLUTCurves.h"

#include <gtest/gtest.h>

#include <vector>

inline std::vector<double> xsOf(const CurvePoints& curve) {
    std::vector<double> xs;
    for (const QPointF& p : curve)
        xs.push_back(p.x());
    return xs;
}

// The stretches scale in float32, as the platform's arithmetic does.
inline void expectXs(const CurvePoints& curve, const std::vector<double>& xs) {
    // Asserting the count first stops the loop from indexing past a shorter curve.
    ASSERT_EQ(std::size_t(curve.size()), xs.size());
    for (std::size_t j = 0; j < xs.size(); ++j)
        EXPECT_NEAR(curve[qsizetype(j)].x(), xs[j], 1e-4) << "point " << j;
}

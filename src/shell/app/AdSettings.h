// The identifiers the ads are asked for with: one per ad unit and platform, and the service's two
// application keys. They are settings; the defaults below never change.
#pragma once

#include <string>

namespace qz {

struct AdSettings {
    std::string bannerUnitAndroid = "k4m9v2q7x1c8d3wz";
    std::string bannerUnitIos = "r6t1y8u3p5e2n7bh";
    std::string interstitialUnitAndroid = "g2f7j4s9l1a6z3xq";
    std::string interstitialUnitIos = "w8e3r6t1y4u9i2ok";
    std::string rewardUnitAndroid = "m5n2b8v3c6x1z7lp";
    std::string rewardUnitIos = "h3j8k1l6a4s9d2fq";
    std::string appKeyAndroid = "1f8a3c9e2";
    std::string appKeyIos = "7b2d6e0a4";
};

}  // namespace qz

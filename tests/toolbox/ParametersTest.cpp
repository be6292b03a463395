/*
 * Checks two helpers of the command line. TParameters finds switches written with "-" or "/" in
 * any letter case, and can remove a switch together with the value after it. It also extracts,
 * deletes and looks up plain items. TCoder1732 turns values of up to 17 bits into 8-character hex
 * codes and back, and the tests check every value, the bits the codes keep clear and the codes it
 * rejects.
 */
#include <gtest/gtest.h>

#include <set>

#include "Parameters.h"
#include "Toolbox.h"

TEST(TParameters, SwitchLookupWithoutRemoval) {
    TParameters p({"game", "-testmap", "0A1B2C3D", "pack.pw"});
    // FindSwitch returns the item's index; with false nothing is removed, so the count stays 4.
    EXPECT_EQ(p.FindSwitch("testmap", false), 1);
    EXPECT_EQ(p.SwitchValue("testmap", false), "0A1B2C3D");
    EXPECT_EQ(p.Count(), 4);
    EXPECT_EQ(p.FindSwitch("TESTMAP", false), 1);
    TParameters slash({"game", "/TestMap", "x"});
    // With true the switch is taken out, so the count drops from 3 to 2.
    EXPECT_EQ(slash.FindSwitch("testmap", true), 1);
    EXPECT_EQ(slash.Count(), 2);
}

TEST(TParameters, SwitchValueOfTheLastArgumentIsEmptyAndKept) {
    TParameters p({"game", "-mainlog"});
    // A switch in the last place has no value, so it yields "" and is not removed: the count stays
    // 2.
    EXPECT_EQ(p.SwitchValue("mainlog", true), "");
    EXPECT_EQ(p.Count(), 2);
    TParameters q({"game", "-mainlog", "x.log", "y"});
    EXPECT_EQ(q.SwitchValue("mainlog", true), "x.log");
    // Both the switch and its value "x.log" are removed; the item after them stays.
    EXPECT_EQ(q.Items(), (std::vector<std::string>{"game", "y"}));
}

TEST(TParameters, ExtractDeleteAndIndexOf) {
    TParameters p({"game", "-fullscreen", "FULLSCREEN"});
    // Extract matches whole items without regard to case, so "-fullscreen" is no match and only
    // "FULLSCREEN" goes.
    EXPECT_TRUE(p.Extract("FullScreen"));
    EXPECT_EQ(p.Items(), (std::vector<std::string>{"game", "-fullscreen"}));
    EXPECT_FALSE(p.Extract("FullScreen"));
    // Indexes outside 0..Count-1 return false instead of failing.
    EXPECT_FALSE(p.Delete(5));
    EXPECT_FALSE(p.Delete(-1));
    EXPECT_EQ(p.IndexOf("GAME"), 0);
    EXPECT_EQ(p.Param(9), "");
    EXPECT_EQ(p.ValueAfter("GAME"), "-fullscreen");
    // The last item has nothing after it, so the result is empty.
    EXPECT_EQ(p.ValueAfter("-fullscreen"), "");
}

TEST(TCoder1732, EveryValueRoundTrips) {
    TCoder1732 coder;
    // 131071 is 2^17 - 1, so the loop covers every 17-bit value.
    for (int v = 0; v <= 131071; ++v) {
        const std::string code = coder.Encode(v);
        ASSERT_EQ(code.size(), 8u);
        ASSERT_EQ(coder.Decode(code), v) << code;
    }
}

TEST(TCoder1732, CodesVaryAndKeepTheOuterBits) {
    TCoder1732 coder;
    std::set<std::string> codes;
    for (int i = 0; i < 64; ++i) {
        const std::string code = coder.Encode(0);
        const uint32_t c = HexToInt(code);
        // Bit 31 and bit 0 of every code are clear.
        EXPECT_EQ(c & 0x80000001u, 0u) << code;
        codes.insert(code);
    }
    EXPECT_GT(codes.size(), 1u);  // the pairs are picked at random
    // Only the low 17 bits survive: 131072 + 5 decodes to 5.
    EXPECT_EQ(coder.Decode(coder.Encode(131072 + 5)), 5);
    EXPECT_EQ(coder.Decode(coder.Encode(0x1FFFF)), 0x1FFFF);
}

TEST(TCoder1732, DecodeRejectsBadCodes) {
    TCoder1732 coder;
    // A length other than 8 gives -1, while a bad character raises EConvertError; lower-case hex
    // is accepted.
    EXPECT_EQ(coder.Decode("1234567"), -1);
    EXPECT_EQ(coder.Decode("123456789"), -1);
    EXPECT_THROW(coder.Decode("1234567Z"), EConvertError);
    EXPECT_GE(coder.Decode("abcdef01"), 0);
}

TEST(TCoder1732, TestMapValueCarriesTheCheck) {
    TCoder1732 coder;
    // TestMapCheck sits above the low 10 bits; below 128 it needs 7 bits, so 7 + 10 fits in 17.
    const int value = coder.Decode(coder.Encode(TestMapCheck * 1024 + 3));
    EXPECT_EQ(value / 1024, TestMapCheck);
    EXPECT_EQ(value % 1024, 3);
    EXPECT_LT(TestMapCheck, 128);
}

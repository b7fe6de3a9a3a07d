// A piece's descriptor and capability flags: typing by name and by value, modifiers, colours,
// and the colour and match comparisons the match finder relies on.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/piece_board.h"
#include "pieces/tile.h"

using piecetest::Piece;
using Type = TileData::TileType;
using Color = TileData::TileColor;
using Modifier = TileData::TileModifierType;

namespace {

// The expected side of the type and modifier tables below. The defaulted equality compares all
// seven flags in one assertion, so a single wrong flag fails the case. Tables fill it by position:
// rainbow's {N, Y, Y, N, Y, N, Y} reads as droppable, swappable, destroyable and special.
struct Flags {
    bool colored, droppable, swappable, hit, destroyable, sensitive, special;
    bool operator==(const Flags&) const = default;
};

// Values are listed in the field order of Flags. As they are all bools, two swapped entries would
// still compile and every table row would then be judged against the wrong flag.
Flags FlagsOf(const Tile& t) {
    return {t.isColored,     t.isDroppable, t.isSwappable,       t.isHit,
            t.isDestroyable, t.isSensitive, t.isSpecialActivable};
}

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Flags. Without it a failed comparison would show raw bytes instead of named flags.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "colored " << f.colored << " droppable " << f.droppable << " swappable "
               << f.swappable << " hit " << f.hit << " destroyable " << f.destroyable
               << " sensitive " << f.sensitive << " special " << f.special;
}

constexpr bool Y = true;
constexpr bool N = false;

// The name serves twice: as the text handed to SetTileType and as the suffix of the generated
// test. It must therefore be unique and hold letters, digits and underscores alone.
struct TypeCase {
    std::string name;
    Type type;
    Flags flags;
};

}  // namespace

// Both tests below run once per table row, so the 22 rows give 44 tests.
class TypeFlags : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeFlags, ByName) {
    const TypeCase& c = GetParam();
    Tile tile;
    tile.SetTileType(std::string_view(c.name));
    EXPECT_EQ(tile.tileData.tileType, c.type);
    EXPECT_EQ(FlagsOf(tile), c.flags);
}

TEST_P(TypeFlags, ByValueAfterAnotherType) {
    const TypeCase& c = GetParam();
    Tile tile;
    // Starting from rainbow leaves droppable, swappable, destroyable and special set. A row such
    // as cow, which expects sensitive alone, then fails if retyping adds flags without clearing
    // the old ones.
    tile.SetTileType(Type::rainbow);
    // The transient state is moved off its resting values first, so the checks below prove that
    // retyping resets it and not merely that a new tile starts that way.
    tile.isOnClearingProcess = tile.isTransforming = true;
    tile.moveAction = 7;
    tile.SetTileType(c.type);
    EXPECT_EQ(FlagsOf(tile), c.flags);
    EXPECT_FALSE(tile.isOnClearingProcess);
    EXPECT_FALSE(tile.isTransforming);
    EXPECT_EQ(tile.moveAction, 0u);
}

// Rows give type name, enum value and flags in the order of Flags. A type belongs here if
// SetTileType knows its name, since each row also goes through ByName; bomb_rainbow has no such
// name and is tested separately.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, TypeFlags,
    ::testing::Values(TypeCase{"hatde", Type::hatde, {N, Y, Y, N, N, N, N}},
                      TypeCase{"candy", Type::candy, {Y, Y, Y, Y, Y, N, N}},
                      TypeCase{"empty", Type::empty, {N, N, N, N, N, N, N}},
                      TypeCase{"invisible_brick", Type::invisible_brick, {N, N, N, N, N, N, N}},
                      TypeCase{"match_object", Type::match_object, {Y, Y, Y, Y, Y, N, N}},
                      TypeCase{"sugar", Type::sugar, {N, N, N, N, Y, Y, N}},
                      TypeCase{"bee", Type::bee, {N, Y, Y, Y, Y, N, N}},
                      TypeCase{"ice_cube", Type::ice_cube, {N, Y, Y, N, Y, Y, N}},
                      TypeCase{"muffin", Type::muffin, {N, Y, Y, N, Y, Y, N}},
                      TypeCase{"cow", Type::cow, {N, N, N, N, N, Y, N}},
                      TypeCase{"fountain", Type::fountain, {Y, N, N, N, N, Y, N}},
                      TypeCase{"coconut_1", Type::coconut_1, {N, Y, Y, Y, Y, N, N}},
                      TypeCase{"coconut_2", Type::coconut_2, {N, Y, Y, Y, Y, N, N}},
                      TypeCase{"yogurt_cup", Type::yogurt_cup, {N, N, N, N, N, Y, N}},
                      TypeCase{"yogurt", Type::yogurt, {N, N, N, N, Y, Y, N}},
                      TypeCase{"row_breaker", Type::row_breaker, {Y, Y, Y, Y, Y, N, Y}},
                      TypeCase{"column_breaker", Type::column_breaker, {Y, Y, Y, Y, Y, N, Y}},
                      TypeCase{"bomb_breaker", Type::bomb_breaker, {Y, Y, Y, Y, Y, N, Y}},
                      TypeCase{"rainbow", Type::rainbow, {N, Y, Y, N, Y, N, Y}},
                      TypeCase{"x_breaker", Type::x_breaker, {Y, Y, Y, Y, Y, N, Y}},
                      TypeCase{"magnet", Type::magnet, {N, Y, Y, N, Y, N, Y}},
                      TypeCase{"x_rainbow", Type::x_rainbow, {Y, Y, Y, Y, Y, N, Y}}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

TEST(TileTyping, NamesThatAreNotPlainTypeNames) {
    struct Case {
        std::string name;
        Type expected;
    };
    // Three other spellings lead to muffin, and blanks or tabs around a name are ignored. The
    // droppable check shows that the flags were set too, which an unrecognised name would not do.
    for (const Case& c : std::vector<Case>{{"muffins", Type::muffin},
                                           {"muff", Type::muffin},
                                           {"muffs", Type::muffin},
                                           {"  candy \t", Type::candy}}) {
        Tile tile;
        tile.SetTileType(std::string_view(c.name));
        EXPECT_EQ(tile.tileData.tileType, c.expected) << c.name;
        EXPECT_TRUE(tile.isDroppable) << c.name;
    }
}

// A name that is not recognised is not a no-op: the type stays, but the flags and the combined
// target are cleared. "Candy" fails because names are case-sensitive.
TEST(TileTyping, UnknownOrEmptyNameKeepsTheTypeWithNoFlags) {
    for (std::string name : {"bomb_rainbow", "Candy", "rocket", ""}) {
        Tile tile;
        tile.SetTileType(Type::candy);
        // Pointing the tile at itself is just a handy non-null value, so the null check below can
        // see the reset.
        tile.combinedTarget = &tile;
        tile.SetTileType(std::string_view(name));
        EXPECT_EQ(tile.tileData.tileType, Type::candy) << name;
        EXPECT_EQ(FlagsOf(tile), (Flags{N, N, N, N, N, N, N})) << name;
        EXPECT_EQ(tile.combinedTarget, nullptr) << name;
    }
    // The bomb rainbow only arises in play, by value.
    Tile tile;
    tile.SetTileType(Type::bomb_rainbow);
    EXPECT_EQ(FlagsOf(tile), (Flags{Y, Y, Y, Y, Y, N, Y}));
}

// Type and modifier are given as text, to go through name lookup. The flags are the final ones,
// after the modifier has been applied over those of the type.
struct ModifierCase {
    std::string type;
    std::string modifier;
    Modifier expected;
    Flags flags;
};

class ModifierFlags : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(ModifierFlags, OverrideTheTypeFlags) {
    const ModifierCase& c = GetParam();
    Tile tile;
    // Colour and data go in along with the modifier and are checked afterwards, so a modifier may
    // change the flags but must leave both of them as given.
    tile.SetTileData(Piece(c.type, "red", 2, c.modifier));
    EXPECT_EQ(tile.tileData.tileModifierType, c.expected);
    EXPECT_EQ(FlagsOf(tile), c.flags);
    EXPECT_EQ(tile.tileData.tileColor, Color::red);
    EXPECT_EQ(tile.tileData.data, 2);
}

// Compare each row with its type's row above: ice_cage turns match_object's {Y, Y, Y, Y, Y, N, N}
// into {Y, N, N, Y, Y, N, N}, while the watermelon and color modifiers add hit to sugar. An empty
// or unknown modifier becomes none and keeps the type's flags.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, ModifierFlags,
    ::testing::Values(
        // A caged piece still matches but cannot move.
        ModifierCase{"match_object", "ice_cage", Modifier::ice_cage, {Y, N, N, Y, Y, N, N}},
        // A frozen piece cannot match or move, but feels its neighbours' clears.
        ModifierCase{"match_object", "ice_block", Modifier::ice_block, {N, N, N, N, Y, Y, N}},
        ModifierCase{"sugar", "watermelon_O", Modifier::watermelon_O, {N, N, N, Y, Y, Y, N}},
        ModifierCase{"sugar", "watermelon_I", Modifier::watermelon_I, {N, N, N, Y, Y, Y, N}},
        ModifierCase{"sugar", " color ", Modifier::color, {N, N, N, Y, Y, Y, N}},
        ModifierCase{"match_object", "", Modifier::none, {Y, Y, Y, Y, Y, N, N}},
        ModifierCase{"match_object", "frozen", Modifier::none, {Y, Y, Y, Y, Y, N, N}}),
    [](const ::testing::TestParamInfo<ModifierCase>& info) {
        // Modifiers may be empty or hold blanks, which test names cannot, so other characters
        // become underscores and the row index keeps names distinct. The row with " color " is the
        // fifth, giving "sugar__color_4".
        std::string name = info.param.type + "_" + info.param.modifier;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name + std::to_string(info.index);
    });

// Given a ready TileData, SetTileData stores the modifier but leaves the flags of the plain type.
// This caged piece stays droppable, whereas the same cage set by name in the table above makes it
// immovable.
TEST(TileTyping, DescriptorFormSkipsTheModifierFlags) {
    Tile tile;
    tile.SetTileData(TileData(Type::match_object, Modifier::ice_cage, Color::green, 1));
    EXPECT_EQ(tile.tileData.tileModifierType, Modifier::ice_cage);
    EXPECT_TRUE(tile.isDroppable);
    EXPECT_EQ(tile.tileData.tileColor, Color::green);
}

TEST(TileTyping, ColourNames) {
    Tile tile;
    tile.SetTileColor(" yellow ");
    EXPECT_EQ(tile.tileData.tileColor, Color::yellow);
    tile.SetTileColor("honey");
    EXPECT_EQ(tile.tileData.tileColor, Color::honey);
    // Unknown and empty names, and the spawn-time colour words, leave the colour.
    for (std::string name : {"Red", "random", "any", ""}) {
        // The same tile is reused, so each rejected name must leave the honey set before the loop.
        tile.SetTileColor(name);
        EXPECT_EQ(tile.tileData.tileColor, Color::honey) << name;
    }
}

// --- comparisons
// -----------------------------------------------------------------------------------

TEST(TileComparison, SameHitAndSameColour) {
    // The tiles are owned by the locals below, which must outlive the raw pointers kept in the
    // case table.
    auto make = [](const char* type, const char* color, const char* modifier = "") {
        auto tile = std::make_unique<Tile>();
        tile->SetTileData(Piece(type, color, 0, modifier));
        return tile;
    };
    auto bee1 = make("bee", "blue");
    auto bee2 = make("bee", "red");
    auto redCandy = make("candy", "red");
    auto redCandy2 = make("candy", "red");
    auto redRow = make("row_breaker", "red");
    auto blue = make("match_object", "blue");
    auto redCaged = make("match_object", "red", "ice_cage");
    auto redFrozen = make("match_object", "red", "ice_block");
    auto coconut1 = make("coconut_1", "blue");
    auto coconut2 = make("coconut_2", "blue");
    auto rainbow = make("rainbow", "red");

    struct Case {
        const Tile* a;
        const Tile* b;
        bool sameHit;
        bool sameColor;
        const char* what;
    };
    // The two columns differ for bees alone: they can be hit together, yet carry no colour flag.
    // Stored colour is not enough either: the rainbow and the frozen piece hold red but lack the
    // colored and hit flags, so both comparisons with a red piece fail.
    const std::vector<Case> cases = {
        {bee1.get(), bee2.get(), true, false, "bees match bees, whatever their colour value"},
        {bee1.get(), redCandy.get(), false, false, "a bee and a candy"},
        {redCandy.get(), bee1.get(), false, false, "a candy and a bee"},
        {redCandy.get(), redCandy2.get(), true, true, "two red candies"},
        {redCandy.get(), redRow.get(), true, true, "a red candy and a red row breaker"},
        {redCandy.get(), blue.get(), false, false, "red and blue"},
        {redCaged.get(), redCandy.get(), true, true, "a caged piece still matches"},
        {redFrozen.get(), redCandy.get(), false, false, "a frozen piece does not"},
        {coconut1.get(), coconut2.get(), false, false, "coconuts of different stages"},
        {rainbow.get(), redRow.get(), false, false, "a rainbow matches nothing"},
        {redCandy.get(), nullptr, false, false, "a missing piece"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tile::CheckSameHit(c.a, c.b), c.sameHit) << c.what;
        EXPECT_EQ(Tile::CheckSameColor(c.a, c.b), c.sameColor) << c.what;
    }
    // With three or four tiles all must agree: one blue piece, or a null in the last place, turns
    // the result false. Candy, row breaker and caged piece differ in type but pass as red.
    EXPECT_TRUE(Tile::CheckSameHit(redCandy.get(), redRow.get(), redCaged.get()));
    EXPECT_FALSE(Tile::CheckSameHit(redCandy.get(), redRow.get(), blue.get()));
    EXPECT_TRUE(Tile::CheckSameHit(redCandy.get(), redCandy2.get(), redRow.get(), redCaged.get()));
    EXPECT_FALSE(Tile::CheckSameHit(redCandy.get(), redCandy2.get(), redRow.get(), nullptr));
    EXPECT_TRUE(Tile::CheckSameColor(redCandy.get(), redRow.get(), redCandy2.get()));
    EXPECT_FALSE(Tile::CheckSameColor(redCandy.get(), redRow.get(), blue.get()));
}

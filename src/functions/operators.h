// Building derived functions from code: the operators applied to operands exactly as the parser
// applies them, so that identity functions, inverses and the adverbs can assemble verbs in the
// language's own notation without parsing text.
#pragma once
#include <optional>
#include "functions/function.h"
#include "functions/primitive_ids.h"
#include "words/parser.h"

// A fresh value of a primitive.
[[nodiscard]] Value prim(uint8_t id);
// The conjunction with this id applied to (u, v), and the adverb with this id applied to u.
[[nodiscard]] Value conj(uint8_t id, Value u, Value v);
[[nodiscard]] Value adverb(uint8_t id, Value u);
// Shorthands for the common compositions: u@v, u@:v, u&v (also bonds), u"n.
[[nodiscard]] inline Value atop(Value u, Value v) { return conj(pid::ATOP, u, v); }
[[nodiscard]] inline Value at(Value u, Value v) { return conj(pid::AT, u, v); }
[[nodiscard]] inline Value compose(Value u, Value v) { return conj(pid::COMPOSE, u, v); }
[[nodiscard]] inline Value obverse(Value u, Value v) { return conj(pid::OBVERSE, u, v); }
[[nodiscard]] Value rankOf(Value u, int32_t r);
// The constant verb m"_ : m for any argument.
[[nodiscard]] Value constantVerb(Value m);

// u fixed as f. fixes it: named functions inside replaced by what the names now hold.
[[nodiscard]] Value fixFunction(Value u);

// u fixed by a verb that fixes its operand each time it is applied (&., u^:_1, the identity of an
// empty insert), for that one application. Applying what fixing took from a name is applying the
// name: while the guard lives it counts one level of recursion, as a name reference does, so a
// verb that reaches itself again through such a name ends in "limit error", not in a host stack
// overflow. value() is null after an error.
class FixedForApplication {
public:
    explicit FixedForApplication(Value u);
    [[nodiscard]] Value value() const { return value_; }

private:
    Value value_ = nullptr;
    std::optional<RecursionLevel> level_;
};

// True when fn is a verb value.
inline bool isVerb(Value fn) { return fn && fn->type == T_VERB; }
// True when fn is the primitive with this id (not a name for it, not a derived verb).
bool isPrimitive(Value fn, uint8_t id);

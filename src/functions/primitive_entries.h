// Entry points of every primitive, named for what they compute. The primitive table
// (functions/primitives.cpp) is the only place that pairs them with ids, classes and ranks.
// Verb entries take (y, self) or (x, y, self); an adverb's monad takes (u, self) and a
// conjunction's dyad takes (u, v, self).
#pragma once
#include "arrays/array.h"

#define MONAD(name) Value name(Value y, Value self)
#define DYAD(name) Value name(Value x, Value y, Value self)

// Scalar arithmetic and comparison
MONAD(conjugate); DYAD(plus);
MONAD(negate); DYAD(minus);
MONAD(signum); DYAD(multiply);
MONAD(reciprocal); DYAD(divide);
MONAD(magnitude); DYAD(residue);
MONAD(floorVerb); DYAD(lesserOf);
MONAD(ceilingVerb); DYAD(greaterOf);
MONAD(decrement); DYAD(lessEqual);
MONAD(increment); DYAD(greaterEqual);
DYAD(lessThan); DYAD(greaterThan); DYAD(equal); DYAD(notEqual);
MONAD(realImag); DYAD(gcd);
MONAD(magnitudeAngle); DYAD(lcm);
MONAD(doubleVerb); DYAD(notOr);
MONAD(square); DYAD(notAnd);
MONAD(notVerb);
MONAD(halve); DYAD(match);
MONAD(exponential); DYAD(power);
MONAD(naturalLog); DYAD(logarithm);
MONAD(squareRoot); DYAD(root);
MONAD(piTimes); DYAD(circle);
MONAD(imaginary); DYAD(complexOf);
MONAD(unitPolar); DYAD(polar);
MONAD(factorial); DYAD(binomial);
MONAD(roll); DYAD(deal);
MONAD(characteristicMonad); DYAD(characteristicDyad);
MONAD(polynomialMonad); DYAD(polynomialDyad);

// Shape, joining, selection, boxing
MONAD(shapeOf); DYAD(reshape);
MONAD(tally); DYAD(copy);
MONAD(ravel); DYAD(append);
MONAD(ravelItems); DYAD(stitch);
MONAD(itemize); DYAD(laminate);
MONAD(reverse); DYAD(rotate);
MONAD(transpose); DYAD(transposeAxes);
MONAD(catalogue); DYAD(from);
MONAD(head); DYAD(take);
MONAD(tail);
MONAD(behead); DYAD(drop);
MONAD(curtail);
MONAD(box); MONAD(openValue);
MONAD(raze); DYAD(linkVerb);
MONAD(razeIn); DYAD(member);
MONAD(zeroMonad); DYAD(zeroDyad);
MONAD(oneMonad); DYAD(oneDyad);
MONAD(infinityMonad); DYAD(infinityDyad);

// Searching and sorting
MONAD(selfClassify); MONAD(nubSieve); MONAD(nub); DYAD(less);
MONAD(integers); DYAD(indexOf);
DYAD(find);
MONAD(gradeUp); DYAD(sortUp);
MONAD(gradeDown); DYAD(sortDown);

// Permutations, base, matrices
MONAD(baseTwo); DYAD(baseValue);
MONAD(binaryRepresentation); DYAD(representation);
MONAD(matrixInverse); DYAD(matrixDivide);
MONAD(cycleDirect); DYAD(permute);
MONAD(anagramIndex); DYAD(anagram);
DYAD(matrixProduct);

// Words, parser, format
MONAD(identityLeft); DYAD(leftArgument);
MONAD(identityRight); DYAD(rightArgument);
MONAD(selfMonad); DYAD(selfDyad);
MONAD(executeMonad); DYAD(executeDyad);
MONAD(wordsMonad);
MONAD(formatMonad); DYAD(formatDyad);

// Adverbs: monad entry (u, self)
MONAD(insertAdverb);     // /
MONAD(prefixAdverb);     // backslash
MONAD(obliqueAdverb);    // /.
MONAD(suffixAdverb);     // backslash-dot
MONAD(amendAdverb);      // }
MONAD(reflexAdverb);     // ~
MONAD(booleanAdverb);    // b.
MONAD(fixAdverb);        // f.

// Conjunctions: dyad entry (u, v, self)
DYAD(rankConj);      // "
DYAD(composeConj);   // &
DYAD(dotConj);       // .
DYAD(explicitConj);  // :
DYAD(atopConj);      // @
DYAD(tieConj);       // `
DYAD(powerConj);     // ^:
DYAD(evenConj);      // ..
DYAD(oddConj);       // .:
DYAD(obverseConj);   // :.
DYAD(cutConj);       // ;.
DYAD(agendaConj);    // @.
DYAD(atConj);        // @:
DYAD(leftConj);      // [.
DYAD(rightConj);     // ].
DYAD(evokeConj);     // `:
DYAD(underConj);     // &.
DYAD(apposeConj);    // &:
DYAD(fitConj);       // !.
DYAD(foreignConj);   // !:

#undef MONAD
#undef DYAD

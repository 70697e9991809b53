// Random sentences over the whole vocabulary: every primitive of the primitive table, foreign
// services, numbers of every kind, strings, boxes, names, trains, explicit definitions and
// assignments, mostly well formed and now and then a random run of words.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

class SentenceGenerator {
public:
    explicit SentenceGenerator(uint64_t seed);
    std::string next();

private:
    std::string noun(int depth);
    std::string verb(int depth);
    std::string atom();
    std::string name();
    const std::string& pick(const std::vector<std::string>& words);
    bool chance(int percent);

    std::mt19937_64 random_;
    std::vector<std::string> verbs_, adverbs_, conjunctions_, others_;
};

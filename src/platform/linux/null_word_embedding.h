#pragma once

#include "platform/word_embedding.h"

// Debian ships no English word embedding, and a WordNet table repeated prefix matches and
// added wrong ones, so searches rely on words, prefixes and joined keywords alone.
class NullWordEmbedding : public WordEmbedding
{
public:
    bool load() override { return false; }
    double distance(const QString &, const QString &) const override { return 2; }
};

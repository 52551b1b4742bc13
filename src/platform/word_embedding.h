#pragma once

#include <QString>

// The system's English word embedding. Loading may take long and may find none; distances
// are asked only after a load that succeeded.
class WordEmbedding
{
public:
    virtual ~WordEmbedding() = default;
    // Loads the embedding; false when the system has none. Called once, from any thread.
    virtual bool load() = 0;
    // Cosine distance of two words, 0 for the same meaning up to 2; thread-safe after load().
    virtual double distance(const QString &a, const QString &b) const = 0;
};

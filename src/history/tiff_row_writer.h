#pragma once

#include <QByteArray>
#include <QSize>

class ReducingReader;

// The picture a ReducingReader reads, reduced to `target`, as TIFF bytes written a strip at a
// time as its rows arrive: deflated with the horizontal predictor, alpha kept unassociated, the
// resolution and colour profile recorded. The whole costs the TIFF's own bytes and a strip,
// never the decoded picture. Grey with alpha is written as RGBA. Empty on any failure.
QByteArray tiffFromRows(ReducingReader &reader, QSize target, double dotsPerInch);

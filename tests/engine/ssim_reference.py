#!/usr/bin/env python3
"""Independent SSIM reference: the textbook definition evaluated window by window.

Reads planes from the file named on the command line: a line "width height", then width*height
values of the first plane and as many of the second, whitespace separated. Prints the mean SSIM:
an 11x11 Gaussian window (sigma 1.5, normalised) at every position where it fits whole, K1 0.01,
K2 0.03, L 255; a plane smaller than the window is one window with equal weights.
"""
import math
import sys

C1 = (0.01 * 255) ** 2
C2 = (0.03 * 255) ** 2


def term(mean_a, mean_b, var_a, var_b, cov):
    return ((2 * mean_a * mean_b + C1) * (2 * cov + C2)) / (
        (mean_a * mean_a + mean_b * mean_b + C1) * (var_a + var_b + C2))


def window_stats(a, b, weights):
    mean_a = sum(w * x for w, x in zip(weights, a))
    mean_b = sum(w * y for w, y in zip(weights, b))
    var_a = sum(w * (x - mean_a) ** 2 for w, x in zip(weights, a))
    var_b = sum(w * (y - mean_b) ** 2 for w, y in zip(weights, b))
    cov = sum(w * (x - mean_a) * (y - mean_b) for w, x, y in zip(weights, a, b))
    return term(mean_a, mean_b, var_a, var_b, cov)


def ssim(width, height, a, b):
    if width < 11 or height < 11:
        n = width * height
        return window_stats(a, b, [1.0 / n] * n)
    g = [math.exp(-((i - 5) ** 2) / (2 * 1.5 ** 2)) for i in range(11)]
    total = sum(g)
    weights = [g[i] * g[j] / (total * total) for i in range(11) for j in range(11)]
    values = []
    for top in range(height - 10):
        for left in range(width - 10):
            wa = [a[(top + i) * width + left + j] for i in range(11) for j in range(11)]
            wb = [b[(top + i) * width + left + j] for i in range(11) for j in range(11)]
            values.append(window_stats(wa, wb, weights))
    return sum(values) / len(values)


def main():
    with open(sys.argv[1]) as source:
        numbers = source.read().split()
    width, height = int(numbers[0]), int(numbers[1])
    count = width * height
    a = [float(v) for v in numbers[2:2 + count]]
    b = [float(v) for v in numbers[2 + count:2 + 2 * count]]
    print("%.10f" % ssim(width, height, a, b))


main()

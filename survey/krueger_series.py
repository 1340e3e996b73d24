#!/usr/bin/env python3
"""Krüger's transverse Mercator coefficients to sixth order in n.

Generates the tables kAlphaPolynomials and kBetaPolynomials of
gauss_kruger.cpp in exact rational arithmetic, and with --check compares
them with the tables in that file (exit status 1 when they differ).

    python3 krueger_series.py            print the tables as C++
    python3 krueger_series.py --check gauss_kruger.cpp

Method.  On the central meridian the projection's series reduce to the
relations between three latitudes: the conformal latitude chi, the
rectifying latitude mu and the geodetic latitude phi,

    mu  = chi + sum_j alpha_j sin 2j chi      (forward)
    chi = mu  - sum_j beta_j  sin 2j mu       (inverse)

and Krüger's series in the complex variable use these same coefficients.
So:
  1. chi(phi) - phi: with psi = asinh(tan phi) - e atanh(e sin phi),
     chi = gd(psi).  Writing delta = -sum_m e^2m sin^(2m-1) phi / (2m-1) for
     the second term, chi = phi + sum_k g_k(phi) delta^k / k!, where
     g_k = d^k gd / d psi^k at psi0 = asinh(tan phi), obtained from
     g_1 = cos phi and g_(k+1) = cos phi * d g_k / d phi.
  2. mu(phi) - phi: the meridian radius is
     M = a (1 - n)^2 (1 + n) (1 + n^2 + 2 n cos 2 phi)^(-3/2); its mean over
     phi is A / a (the rectifying radius) and mu = (1 / A) int M dphi.
  3. phi(chi) by reversion of 1, then mu(chi) = mu(phi(chi)), giving alpha;
     reversion of that gives beta.
Every quantity is a trigonometric polynomial in the angle whose
coefficients are polynomials in n, truncated after n^6; substitution
phi = chi + E uses Taylor's series in E (which is O(n)).
e^2 = 4 n / (1 + n)^2.
"""

import re
import sys
from fractions import Fraction

ORDER = 6


# ---------------------------------------------------------------------------
# Polynomials in n, truncated after n^ORDER: lists of Fractions.

def pzero():
    return [Fraction(0)] * (ORDER + 1)


def pconst(c):
    p = pzero()
    p[0] = Fraction(c)
    return p


def padd(a, b):
    return [x + y for x, y in zip(a, b)]


def pscale(a, c):
    return [x * c for x in a]


def pmul(a, b):
    r = pzero()
    for i, x in enumerate(a):
        if x:
            for j in range(ORDER + 1 - i):
                r[i + j] += x * b[j]
    return r


def pinv(a):
    """1 / a for a[0] != 0."""
    r = pzero()
    r[0] = 1 / a[0]
    for k in range(1, ORDER + 1):
        r[k] = -sum(a[i] * r[k - i] for i in range(1, k + 1)) / a[0]
    return r


def pis_zero(a):
    return not any(a)


N = pzero()
N[1] = Fraction(1)


# ---------------------------------------------------------------------------
# Trigonometric series: {('c' or 's', k): polynomial in n}, for cos kx and
# sin kx.  ('c', 0) is the constant term.

def tadd(a, b):
    r = dict(a)
    for key, p in b.items():
        r[key] = padd(r[key], p) if key in r else p
    return {k: p for k, p in r.items() if not pis_zero(p)}


def tscale(a, poly):
    r = {k: pmul(p, poly) for k, p in a.items()}
    return {k: p for k, p in r.items() if not pis_zero(p)}


def term(kind, k, poly):
    """poly * cos kx or sin kx, with k of either sign."""
    if k < 0:
        k = -k
        if kind == 's':
            poly = pscale(poly, -1)
    if kind == 's' and k == 0:
        return {}
    return {(kind, k): poly}


def tmul(a, b):
    half = Fraction(1, 2)
    r = {}
    for (ka, i), pa in a.items():
        for (kb, j), pb in b.items():
            p = pscale(pmul(pa, pb), half)
            if pis_zero(p):
                continue
            if ka == 'c' and kb == 'c':    # (cos(i-j) + cos(i+j)) / 2
                r = tadd(tadd(r, term('c', i - j, p)), term('c', i + j, p))
            elif ka == 's' and kb == 's':  # (cos(i-j) - cos(i+j)) / 2
                r = tadd(tadd(r, term('c', i - j, p)), term('c', i + j, pscale(p, -1)))
            elif ka == 's':                # sin i cos j = (sin(i+j) + sin(i-j)) / 2
                r = tadd(tadd(r, term('s', i + j, p)), term('s', i - j, p))
            else:                          # cos i sin j = (sin(i+j) - sin(i-j)) / 2
                r = tadd(tadd(r, term('s', i + j, p)), term('s', i - j, pscale(p, -1)))
    return r


def tderiv(a):
    r = {}
    for (kind, k), p in a.items():
        if k == 0:
            continue
        if kind == 'c':
            r = tadd(r, {('s', k): pscale(p, -k)})
        else:
            r = tadd(r, {('c', k): pscale(p, k)})
    return r


def tpow(a, m):
    r = {('c', 0): pconst(1)}
    for _ in range(m):
        r = tmul(r, a)
    return r


def tcompose_shift(f, e):
    """f(x + e(x)) by Taylor's series in e, which is O(n)."""
    r = {}
    derivative = f
    e_power = {('c', 0): pconst(1)}
    factorial = 1
    for m in range(ORDER + 1):
        if m:
            factorial *= m
            derivative = tderiv(derivative)
            e_power = tmul(e_power, e)
        r = tadd(r, tscale(tmul(derivative, e_power), pconst(Fraction(1, factorial))))
    return r


def treverse(d):
    """E with x = y + E(y) solving y = x + d(x)."""
    e = {}
    for _ in range(ORDER + 1):
        e = tscale(tcompose_shift(d, e), pconst(-1))
    return e


SIN = {('s', 1): pconst(1)}
COS = {('c', 1): pconst(1)}


def check_products():
    # cos^2 + sin^2 = 1 guards the product rules.
    one = tadd(tmul(COS, COS), tmul(SIN, SIN))
    assert one == {('c', 0): pconst(1)}, one


# ---------------------------------------------------------------------------
# The three latitudes.

def e2_powers():
    e2 = pmul(pscale(N, 4), pinv(pmul(padd(pconst(1), N), padd(pconst(1), N))))
    powers = [pconst(1)]
    for _ in range(ORDER):
        powers.append(pmul(powers[-1], e2))
    return powers


def conformal_minus_geodetic():
    e2m = e2_powers()
    delta = {}
    for m in range(1, ORDER + 1):
        delta = tadd(delta, tscale(tpow(SIN, 2 * m - 1), pscale(e2m[m], Fraction(-1, 2 * m - 1))))
    result = {}
    g = COS
    factorial = 1
    for k in range(1, ORDER + 1):
        factorial *= k
        result = tadd(result, tscale(tmul(g, tpow(delta, k)), pconst(Fraction(1, factorial))))
        g = tmul(COS, tderiv(g))
    return result


def rectifying_minus_geodetic():
    # (1 + u)^(-3/2), u = n^2 + 2 n cos 2x
    u = {('c', 0): pmul(N, N), ('c', 2): pscale(N, 2)}
    series = {}
    binomial = Fraction(1)
    for k in range(ORDER + 1):
        series = tadd(series, tscale(tpow(u, k), pconst(binomial)))
        binomial = binomial * (Fraction(-3, 2) - k) / (k + 1)
    factor = pmul(pmul(padd(pconst(1), pscale(N, -1)), padd(pconst(1), pscale(N, -1))), padd(pconst(1), N))
    m = tscale(series, factor)
    mean = m[('c', 0)]  # A / a
    scaled = tscale(m, pinv(mean))
    mu = {}
    for (kind, k), p in scaled.items():
        if k:
            assert kind == 'c'
            mu = tadd(mu, {('s', k): pscale(p, Fraction(1, k))})
    return mu, mean


def sine_coefficients(series):
    """Coefficients of sin 2jx, j = 1 … ORDER, as polynomials in n."""
    for (kind, k) in series:
        assert kind == 's' and k % 2 == 0, (kind, k)
    return [series.get(('s', 2 * j), pzero()) for j in range(1, ORDER + 1)]


def krueger():
    check_products()
    chi = conformal_minus_geodetic()        # chi = phi + chi(phi)
    mu, mean = rectifying_minus_geodetic()  # mu = phi + mu(phi)
    phi_of_chi = treverse(chi)              # phi = chi + E(chi)
    alpha_series = tadd(tcompose_shift(mu, phi_of_chi), phi_of_chi)
    chi_of_mu = treverse(alpha_series)      # chi = mu + F(mu)
    alpha = sine_coefficients(alpha_series)
    beta = [pscale(p, -1) for p in sine_coefficients(chi_of_mu)]
    return alpha, beta, mean


# ---------------------------------------------------------------------------
# Output and check.

def rows(table):
    """Row j - 1: the factors of n^j … n^ORDER."""
    out = []
    for j, p in enumerate(table, start=1):
        assert all(x == 0 for x in p[:j]), (j, p)
        out.append(p[j:])
    return out


def cxx(name, table):
    lines = [f"constexpr std::array<CoefficientRow, kOrder> {name}{{{{"]
    for row in rows(table):
        terms = ", ".join(f"{x.numerator}.0 / {x.denominator}" for x in row)
        lines.append(f"    {{{terms}}},")
    lines.append("}};")
    return "\n".join(lines)


def parse_table(text, name):
    body = re.search(name + r"\{\{(.*?)\}\};", text, re.S)
    if not body:
        raise SystemExit(f"{name} not found")
    parsed = []
    for row in re.findall(r"\{([^{}]*)\}", body.group(1)):
        values = []
        for item in row.split(","):
            num, den = item.split("/")
            values.append(Fraction(int(float(num.strip())), int(den.strip())))
        parsed.append(values)
    return parsed


def main(argv):
    alpha, beta, mean = krueger()
    expected_mean = pmul(pinv(padd(pconst(1), N)),
                         [Fraction(1), 0, Fraction(1, 4), 0, Fraction(1, 64), 0, Fraction(1, 256)])
    assert mean == expected_mean, mean
    if len(argv) >= 3 and argv[1] == "--check":
        text = open(argv[2], encoding="utf-8").read()
        ok = True
        for name, table in (("kAlphaPolynomials", alpha), ("kBetaPolynomials", beta)):
            if parse_table(text, name) != rows(table):
                print(f"{name} differs from the generated table:\n{cxx(name, table)}")
                ok = False
        print("tables agree" if ok else "tables differ")
        return 0 if ok else 1
    print(cxx("kAlphaPolynomials", alpha))
    print(cxx("kBetaPolynomials", beta))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

/*
 * Builds and frees the precomputed tables a transform of size N runs on. fft_new_setup checks the
 * size, factors N/4 into the pass radices, and only then allocates one 64-byte-aligned block. It
 * fills that block with the finalize twiddles first and the per-pass twiddles after them, then
 * optionally attaches 8-wide tables. fft_destroy_setup releases the wide tables, the aligned block
 * and the setup itself. Every table block comes from fft_aligned_malloc and must go back through
 * fft_aligned_free.
 */
#include "analysis/FftEngine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr size_t alignment = 64;

// The factor record holds at most this many factors after its two header words.
constexpr int maxFactors = 13;

// Each list ends in 0, which stops fft_decompose's scan. Order matters: the real list takes 4
// before 2, so 8 becomes 4·2 rather than 2·2·2.
constexpr int realTrialFactors[]    = { 4, 2, 3, 5, 0 };
constexpr int complexTrialFactors[] = { 5, 3, 4, 2, 0 };

// Real sizes must be multiples of 32 and complex sizes multiples of 16. Any other kind value is
// refused.
bool isSupportedSize (int N, int kind)
{
    if (N <= 0)
        return false;

    return kind == fftReal ? (N % 32 == 0) : (kind == fftComplex && N % 16 == 0);
}

// Entries are grouped by four lanes. For k, block i = k/4 and lane j = k%4 hold six rows of four
// floats: cos and sin of −2π(m+1)k/N for m = 0..2. Example: k = 5 puts the m = 0 cosine at index
// (2·3)·4 + 1 = 25.
void fillFinalizeTwiddles (float* e, int N, int Ncvec)
{
    for (int k = 0; k < Ncvec; ++k)
    {
        const int i = k / 4, j = k % 4;

        for (int m = 0; m < 3; ++m)
        {
            const float angle = ((float) (m + 1) * -twoPi * (float) k) / (float) N;
            e[(2 * (3 * i + m)) * 4 + j]     = std::cos (angle);
            e[(2 * (3 * i + m) + 1) * 4 + j] = std::sin (angle);
        }
    }
}

// fft_new_setup compares this product with N/4 to detect a leftover prime that no trial factor
// divided.
int productOfFactors (const int* ifac)
{
    int product = 1;

    for (int k = 0; k < ifac[1]; ++k)
        product *= ifac[2 + k];

    return product;
}
} // namespace

//==============================================================================
void* fft_aligned_malloc (size_t bytes)
{
    // The extra alignment bytes guarantee a 64-byte boundary strictly inside the block. Example: a
    // block at 0x1008 yields 0x1040. An already aligned 0x1000 also yields 0x1040, never 0x1000.
    void* block = std::malloc (bytes + alignment);

    if (block == nullptr)
        return nullptr;

    // The first boundary strictly above the block's start leaves room for the start
    // itself in the word just below the returned address.
    auto* aligned = reinterpret_cast<void*> ((reinterpret_cast<uintptr_t> (block) + alignment) & ~(uintptr_t) (alignment - 1));
    // fft_aligned_free reads the original pointer back from this same slot, so it accepts only
    // pointers returned here.
    std::memcpy (static_cast<char*> (aligned) - sizeof (void*), &block, sizeof (void*));
    return aligned;
}

void fft_aligned_free (void* p)
{
    if (p == nullptr)
        return;

    void* block = nullptr;
    std::memcpy (&block, static_cast<char*> (p) - sizeof (void*), sizeof (void*));
    std::free (block);
}

//==============================================================================
int fft_decompose (int n, int* ifac, const int* trialFactors)
{
    // The factors are written from ifac[2]. Any remainder no trial factor divides is silently
    // dropped, so the return value alone does not prove the factorization is complete.
    int remaining = n;
    int nf = 0;

    for (const int* f = trialFactors; *f != 0; ++f)
    {
        // A record that is full leaves the rest over, so the product check refuses the size.
        while (remaining != 1 && remaining % *f == 0 && nf < maxFactors)
        {
            ifac[2 + nf] = *f;
            ++nf;
            remaining /= *f;

            // A factor 2 found after others goes first.
            if (*f == 2 && nf != 1)
            {
                for (int i = nf - 1; i > 0; --i)
                    ifac[2 + i] = ifac[2 + i - 1];

                ifac[2] = 2;
            }
        }
    }

    ifac[0] = n;
    ifac[1] = nf;
    return nf;
}

void fft_real_pass_twiddles (int n, float* wa, int* ifac)
{
    // Twiddles follow pass order. Each factor ip of a pass contributes ip−1 slices, each ido
    // floats wide.
    const int nf = fft_decompose (n, ifac, realTrialFactors);
    const float theta = twoPi / (float) n;
    int is = 0, l1 = 1;

    // The last factor runs with ido = 1 and needs no twiddles.
    for (int k1 = 1; k1 <= nf - 1; ++k1)
    {
        const int ip = ifac[k1 + 1];
        const int l2 = l1 * ip;
        const int ido = n / l2;
        int ld = 0;

        for (int j = 1; j < ip; ++j)
        {
            ld += l1;
            const float phi = (float) ld * theta;

            // Only (ido−1)/2 cos/sin pairs are stored per slice, but is still advances by a full
            // ido. Example: ido = 16 writes 14 floats and skips 16.
            for (int t = 1; t <= (ido - 1) / 2; ++t)
            {
                wa[is + 2 * (t - 1)]     = std::cos ((float) t * phi);
                wa[is + 2 * (t - 1) + 1] = std::sin ((float) t * phi);
            }

            is += ido;
        }

        l1 = l2;
    }
}

void fft_complex_pass_twiddles (int n, float* wa, int* ifac)
{
    const int nf = fft_decompose (n, ifac, complexTrialFactors);
    const float theta = twoPi / (float) n;
    int i = 1, l1 = 1;

    for (int k1 = 1; k1 <= nf; ++k1)
    {
        const int ip = ifac[k1 + 1];
        const int l2 = l1 * ip;
        const int ido = n / l2;
        int ld = 0;

        for (int j = 1; j < ip; ++j)
        {
            const int i1 = i;
            // Each slice opens with the pair (1, 0) and then holds ido rotations, so it spans
            // 2·ido + 2 floats.
            wa[i - 1] = 1.0f;
            wa[i] = 0.0f;
            ld += l1;
            const float phi = (float) ld * theta;

            for (int t = 1; t <= ido; ++t)
            {
                i += 2;
                wa[i - 1] = std::cos ((float) t * phi);
                wa[i]     = std::sin ((float) t * phi);
            }

            if (ip > 5)
            {
                wa[i1 - 1] = wa[i - 1];
                wa[i1]     = wa[i];
            }
        }

        l1 = l2;
    }
}

/** The 8-wide transform's tables, for real N a multiple of 128; null otherwise or
    when memory runs out. */
FftWideSetup* newWideSetup (int N, int kind)
{
    if (kind != fftReal || N % 128 != 0)
        return nullptr;

    // calloc leaves every field zero, including data, before anything is assigned.
    auto* w = static_cast<FftWideSetup*> (std::calloc (1, sizeof (FftWideSetup)));

    if (w == nullptr)
        return nullptr;

    // Example: N = 128 gives L = 16 and 112 finalize floats. 32 more floats for the pass twiddles
    // make 144 in total.
    const int L = N / 8;
    const int finalizeFloats = 14 * 8 * (L / 16);
    w->data = fft_aligned_malloc ((size_t) (finalizeFloats + 2 * L) * sizeof (float));

    if (w->data == nullptr)
    {
        std::free (w);
        return nullptr;
    }

    w->e = static_cast<float*> (w->data);
    w->twiddle = w->e + finalizeFloats;

    // Each block b covers eight consecutive k in eight lanes. For l = 1..7 it stores cos/sin rows
    // of −2πlk/N. Example: b = 1, j = 2 is k = 10.
    for (int b = 0; b < L / 16; ++b)
        for (int j = 0; j < 8; ++j)
            for (int l = 1; l < 8; ++l)
            {
                const int k = 8 * b + j;
                const float angle = ((float) l * -twoPi * (float) k) / (float) N;
                w->e[(14 * b + 2 * (l - 1)) * 8 + j]     = std::cos (angle);
                w->e[(14 * b + 2 * (l - 1) + 1) * 8 + j] = std::sin (angle);
            }

    for (int l = 0; l < 8; ++l)
    {
        // These are the eight powers e^(−2πil/16) for l = 0..7, stored as interleaved cos/sin
        // pairs.
        const float angle = ((float) l * -twoPi) / 16.0f;
        w->middle[2 * l] = std::cos (angle);
        w->middle[2 * l + 1] = std::sin (angle);
    }

    // The factor record stored in w->ifac describes the length-L passes, separate from the setup's
    // own record.
    fft_real_pass_twiddles (L, w->twiddle, w->ifac);
    return w;
}

void destroyWideSetup (FftWideSetup* w)
{
    if (w == nullptr)
        return;

    fft_aligned_free (w->data);
    std::free (w);
}

//==============================================================================
FftSetup* fft_new_setup (int N, int kind)
{
    if (! isSupportedSize (N, kind))
        return nullptr;

    // Zero fill leaves wide and data null until they are assigned.
    auto* s = static_cast<FftSetup*> (std::calloc (1, sizeof (FftSetup)));

    if (s == nullptr)
        return nullptr;

    // Refuse sizes that don't factor before any table is filled for them.
    if (fft_decompose (N / 4, s->ifac, kind == fftReal ? realTrialFactors : complexTrialFactors) <= 0
         || productOfFactors (s->ifac) != N / 4)
    {
        std::free (s);
        return nullptr;
    }

    // Example of the check above: real N = 224 passes the size test, but 56 factors as 4·2 with 7
    // left over, giving product 8 ≠ 56, so it is refused.
    s->N = N;
    s->kind = kind;
    // Example: N = 64 gives Ncvec = 8 for real and 16 for complex. The size rules make Ncvec a
    // multiple of 4.
    s->Ncvec = (kind == fftReal ? N / 2 : N) / 4;
    // The block holds Ncvec·8 floats. The finalize table takes the first 6·Ncvec and the pass
    // twiddles the remaining 2·Ncvec. For real N = 64 that is 48 and 16.
    s->data = fft_aligned_malloc ((size_t) s->Ncvec * 2 * 16);

    if (s->data == nullptr)
    {
        std::free (s);
        return nullptr;
    }

    s->e = static_cast<float*> (s->data);
    s->twiddle = s->e + (size_t) (6 * s->Ncvec / 4) * 4;

    fillFinalizeTwiddles (s->e, N, s->Ncvec);

    if (kind == fftReal)
        fft_real_pass_twiddles (N / 4, s->twiddle, s->ifac);
    else
        fft_complex_pass_twiddles (N / 4, s->twiddle, s->ifac);

    // Without its tables the size simply keeps the 4-wide path.
    s->wide = newWideSetup (N, kind);
    return s;
}

void fft_destroy_setup (FftSetup* s)
{
    if (s == nullptr)
        return;

    // destroyWideSetup ignores null, so a setup without wide tables needs no separate check.
    destroyWideSetup (s->wide);
    fft_aligned_free (s->data);
    std::free (s);
}

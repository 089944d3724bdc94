#pragma once

#include <cstddef>

/*  A mixed-radix (2, 3, 4, 5) FFT in the FFTPACK style, computed on 4-wide float vectors.

    The signal is split into four interleaved lanes (x[4s + lane]); each vector lane
    carries one sub-transform of length N/4, and a final radix-4 step across the lanes
    combines them. Real transforms take N floats to the ordered spectrum

        [ X[0], X[N/2], Re X[1], Im X[1], ..., Re X[N/2-1], Im X[N/2-1] ]

    and complex transforms take N interleaved (re, im) values to N interleaved bins.
    Transforms are unscaled: backward after forward multiplies by N.

    The caller owns every buffer: input, output and work each hold N floats (real) or
    2N floats (complex) and must be 16-byte aligned (fft_aligned_malloc gives 64).
    Nothing here throws or allocates per transform.
*/

enum FftKind
{
    fftReal = 0,
    fftComplex = 1
};

enum FftDirection
{
    fftForward = 0,
    fftBackward = 1
};

/** The tables of the 8-wide real forward transform (see FftWide.h): the factor record
    and pass twiddles for the lane length N/8, the finalize twiddles (per block of eight
    bins: the cos and sin vectors of e^(-2 pi i l k / N) for l = 1 .. 7) and the turns
    e^(-2 pi i l / 16) of lane bin N/16 (cos, sin for l = 0 .. 7). */
struct FftWideSetup
{
    int ifac[15];
    float* twiddle;
    float* e;
    float middle[16];
    void* data;
};

/** What one size and kind needs: the factorisation and the twiddle tables.
    Immutable once made; any number of threads may transform with it at once,
    each with its own buffers. */
struct FftSetup
{
    int N;              // real samples (real kind) or complex values (complex kind)
    int Ncvec;          // complex 4-wide vectors in the spectrum: N/8 (real) or N/4 (complex)
    int ifac[15];       // [0] = N/4, [1] = number of factors, then the factors in pass order
    int kind;           // FftKind
    void* data;         // the one aligned block both tables live in
    float* e;           // finalize twiddles, e^(-2 pi i m k / N) for m = 1, 2, 3
    float* twiddle;     // the radix passes' twiddles
    FftWideSetup* wide; // real N a multiple of 128: the 8-wide transform's tables; else null
};

/** Makes the set-up for N real samples or N complex values, or returns null when the
    engine can't handle that size: real sizes must be multiples of 32 and complex ones
    of 16, with N/4 a product of 2, 3 and 5. Also null if memory runs out. */
FftSetup* fft_new_setup (int N, int kind);

/** Releases a set-up made by fft_new_setup (null is fine). */
void fft_destroy_setup (FftSetup*);

/** The transform: forward from a signal to the ordered spectrum, or backward from
    an ordered spectrum to N times the signal. input and output may be the same buffer.
    With a null work buffer, scratch space is taken on the stack. */
void fft_transform_ordered (const FftSetup*, const float* input, float* output, float* work, int direction);

/** The same transform, built on plain floats instead of SSE registers: the same code
    path and the same roundings, for cross-checking the vector build. */
void fft_transform_ordered_scalar (const FftSetup*, const float* input, float* output, float* work, int direction);

/** fft_transform_ordered on the 4-wide SSE path whatever the size and the CPU (the
    8-wide path aside), for comparing the two. */
void fft_transform_ordered_sse (const FftSetup*, const float* input, float* output, float* work, int direction);

/** True when fft_transform_ordered takes the 8-wide AVX2 and FMA path for forward
    transforms of this set-up (real N a multiple of 128, a CPU with AVX2 and FMA,
    buffers 32-byte aligned). */
bool fft_has_wide_forward (const FftSetup*);

/** The 8-wide forward transform (AVX2 and FMA), and its twin on plain floats with the same
    roundings; for set-ups with wide tables only, buffers 32-byte aligned (or a null
    work buffer). The AVX2 one only where the CPU has both. */
void fft_wide_forward_avx2 (const FftSetup*, const float* input, float* output, float* work);
void fft_wide_forward_scalar (const FftSetup*, const float* input, float* output, float* work);

/** The transform without the reordering: forward leaves the spectrum in the engine's
    internal layout (see FftOrdered.h), backward takes it from there. The same buffers
    and roundings as fft_transform_ordered; fft_zreorder turns one layout into the other. */
void fft_transform (const FftSetup*, const float* input, float* output, float* work, int direction);

/** Internal layout to the ordered spectrum (forward) or back (backward); input and
    output are distinct buffers. */
void fft_zreorder (const FftSetup*, const float* input, float* output, int direction);

/** Heap memory aligned to 64 bytes; null on failure. Release with fft_aligned_free. */
void* fft_aligned_malloc (size_t bytes);
void fft_aligned_free (void*);

/** Factorises n with the given 0-terminated trial list into the factor record
    (see FftSetup::ifac) and returns the number of factors. A remainder that no
    trial factor divides is left over; the caller checks the product. */
int fft_decompose (int n, int* ifac, const int* trialFactors);

/** Factorise n and fill the radix passes' twiddles for the real or complex kind. */
void fft_real_pass_twiddles (int n, float* table, int* ifac);
void fft_complex_pass_twiddles (int n, float* table, int* ifac);

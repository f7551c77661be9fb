// The figures of a timer: elapsed seconds, cost, total and their texts, and the
// start and stop of the counters. Nothing here is stored; every consumer computes.
#pragma once

#include "win16.h"

// Large enough for any double printed with two decimals, sign and prefix included.
#define MONEY_TEXT_SIZE 330
#define ELAPSED_TEXT_SIZE 40

LONG CurrentSeconds(void);
double TimeCost(LONG seconds);
double TotalCharge(LONG seconds);
int MoneyFieldWidth(double total);

void FormatElapsed(LONG seconds, char* buffer, int size);                                   // "%02ld:%02ld:%02ld"
void FormatWindowAmount(char* buffer, int size, double amount, int width, BOOL addInSign);  // "$%N.2lf", "+$%N.2lf"
void FormatAmount(char* buffer, int size, double amount);    // "%6.2f", clipboard and DDE
void FormatLogTotal(char* buffer, int size, double amount);  // "%3.2lf"

void StartTiming(void);
void StopTiming(void);
void StopTimingAt(LONG when);  // as if stopped at that calendar time, not later than now

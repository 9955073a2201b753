package org.whiskerbloom.test;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

// What reached the stand-in host, one line per call.
public final class HostLog {
    private HostLog() {}

    private static final List<String> calls = new ArrayList<>();

    public static synchronized void add(String call) { calls.add(call); }

    public static synchronized List<String> calls() { return Collections.unmodifiableList(new ArrayList<>(calls)); }

    public static synchronized int count(String call) { return Collections.frequency(calls, call); }

    public static synchronized int size() { return calls.size(); }
}

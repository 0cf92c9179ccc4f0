import React, { useState } from "react";

type Props = { name: string; count?: number };

export function Greeter({ name, count = 0 }: Props): JSX.Element {
  const [n, setN] = useState<number>(count);
  return <button onClick={() => setN(n + 1)}>Hello, {name} & friends ({n})</button>;
}

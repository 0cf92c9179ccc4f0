const Counter = ({ start }) => {
  const label = `Count: ${start * 2}`; // template & "quotes" 'single'
  return <div className="counter">{label}</div>;
};
export default Counter;

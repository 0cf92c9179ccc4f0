export const Box = (props: { size: number }) => <div style={{ width: props.size }} />;

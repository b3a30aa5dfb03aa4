CREATE TABLE [dbo].[BOMMN] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MN001] [varchar](40) NOT NULL,
	[MN002] [char](4) NOT NULL,
	[MN004] [varchar](40) NULL,
	[MN005] [varchar](40) NULL,
	[MN006] [char](8) NULL,
	[MN007] [char](8) NULL,
	[MN008] [char](1) NULL,
	CONSTRAINT [PK_BOMMN] PRIMARY KEY CLUSTERED ([MN001], [MN002]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_BOMMN_MN004] ON [dbo].[BOMMN] ([MN004], [MN008])
GO

CREATE TABLE [dbo].[BOMMJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MJ001] [varchar](20) NOT NULL,
	[MJ004] [numeric](20, 6) NULL,
	[MJ005] [varchar](20) NULL,
	[MJ009] [varchar](20) NULL,
	[MJ010] [varchar](20) NULL,
	[MJ011] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_BOMMJ] PRIMARY KEY CLUSTERED ([MJ001]) ON [PRIMARY]
) ON [PRIMARY]
GO

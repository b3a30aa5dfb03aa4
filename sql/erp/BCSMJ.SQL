CREATE TABLE [dbo].[BCSMJ] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MJ001] [char](10) NOT NULL,
	[MJ005] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_BCSMJ] PRIMARY KEY CLUSTERED ([MJ001]) ON [PRIMARY]
) ON [PRIMARY]
GO

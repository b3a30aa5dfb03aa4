CREATE TABLE [dbo].[INVTC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TC001] [varchar](20) NOT NULL,
	[TC002] [char](4) NOT NULL,
	[TC003] [varchar](40) NULL,
	[TC004] [char](10) NULL,
	[TC005] [nvarchar](255) NULL,
	[TC006] [char](1) NULL,
	[TC007] [varchar](20) NULL,
	[TC008] [numeric](20, 6) NULL,
	[TC011] [char](1) NULL DEFAULT ('N'),
	[TC012] [numeric](20, 6) NULL,
	CONSTRAINT [PK_INVTC] PRIMARY KEY CLUSTERED ([TC001], [TC002]) ON [PRIMARY]
) ON [PRIMARY]
GO

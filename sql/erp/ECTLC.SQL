CREATE TABLE [dbo].[ECTLC] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[LC001] [varchar](20) NOT NULL,
	[LC002] [varchar](20) NOT NULL,
	[LC003] [varchar](20) NOT NULL,
	[LC004] [varchar](20) NOT NULL,
	[LC006] [varchar](20) NULL,
	[LC007] [varchar](20) NULL,
	[LC008] [varchar](20) NULL,
	[LC025] [varchar](20) NOT NULL,
	[LC029] [char](1) NULL DEFAULT ('N'),
	[LC031] [varchar](20) NULL,
	CONSTRAINT [PK_ECTLC] PRIMARY KEY CLUSTERED ([LC001], [LC002], [LC003], [LC004], [LC025]) ON [PRIMARY]
) ON [PRIMARY]
GO
